% gridReshape, swept with bad calls: each is refused with its identifier,
% leaves every input as it was, and leaves the module working.

%!function stillWorks()
%!  % Size [2.7, 3.2] truncates to 2x3, filled column by column.
%!  assert(gridReshape([1 2 3 4 5 6 7], [2.7, 3.2]), [1 3 5; 2 4 6]);
%!endfunction

%!test  # the source and the size in every other class, complex or sparse
%! sweep_calls('gridReshape', @stillWorks, every_class_in(@() {[1 2 3 4 5 6], [3 2]}, 1));

%!test  # missing inputs, short sizes and short sources
%! sweep_calls('gridReshape', @stillWorks, {
%!   'notEnoughInputs', 1, @() {}
%!   'notEnoughInputs', 0, @() {}
%!   'notEnoughInputs', 1, @() {[1 2 3 4 5 6]}
%!   'notEnoughInputs', 1, @() {single(1)}                     % the count is checked first
%!   'emptyParameter',  1, @() {[1 2 3 4 5 6], []}
%!   'emptyParameter',  1, @() {[1 2 3 4 5 6], zeros(0, 2)}
%!   'tooFewElements',  1, @() {[1 2 3 4 5 6], 3}
%!   'tooFewElements',  1, @() {[1 2 3 4 5], [2 3]}            % one element short
%!   'tooFewElements',  0, @() {[1 2 3 4 5], [3; 2; 1]}
%!   'tooFewElements',  1, @() {[], [1 1]}
%!   'tooFewElements',  1, @() {zeros(2, 0), [1 1]}
%!   'notRealDouble',   1, @() {single([1 2 3 4 5 6]), []}      % input 1 before input 2
%!   'notRealDouble',   1, @() {[1 2 3 4 5 6], int32([])}
%!   'notRealDouble',   1, @() {[1 2 3 4 5 6], [3 2] + 1i}
%!   'notRealDouble',   1, @() {[1 2 3 4 5 6], '32'}
%! });

%!test  # NaN, infinite, negative and huge sizes
%! sweep_calls('gridReshape', @stillWorks, {
%!   'badSize',         1, @() {[1 2 3 4 5 6], [NaN 2]}
%!   'badSize',         1, @() {[1 2 3 4 5 6], [2 NaN]}
%!   'badSize',         1, @() {[1 2 3 4 5 6], [Inf 1]}
%!   'badSize',         1, @() {[1 2 3 4 5 6], [1 -Inf]}
%!   'badSize',         1, @() {[1 2 3 4 5 6], [-1 2]}
%!   'badSize',         1, @() {[1 2 3 4 5 6], [2 -3.5]}
%!   'badSize',         1, @() {[1 2 3 4 5 6], [-2^40 0]}
%!   'badSize',         1, @() {[1 2 3 4 5 6], [NaN 1e10]}        % M is checked before N
%!   'tooLarge',        1, @() {[1 2 3 4 5 6], [1e10 NaN]}
%!   'tooLarge',        1, @() {[1 2 3 4 5 6], [2^31 1]}
%!   'tooLarge',        1, @() {[1 2 3 4 5 6], [2^31 0]}          % too large even with no columns
%!   'tooLarge',        1, @() {[1 2 3 4 5 6], [0 2^32 + 2]}      % its low 32 bits would be 2
%!   'tooLarge',        1, @() {[1 2 3 4 5 6], [1 1e300]}
%!   'tooLarge',        1, @() {[1 2 3 4 5 6], [65536 65536]}     % the product overflows 32 bits
%!   'tooLarge',        1, @() {[1 2 3 4 5 6], [46341 46341]}     % the product just past 2^31 - 1
%!   'tooLarge',        1, @() {[1 2 3 4 5 6], zeros(2^31, 0)}
%!   'tooLarge',        1, @() {zeros(2^31, 0), [0 0]}
%!   'tooFewElements',  1, @() {[1 2 3 4 5 6], [46340 46340]}     % fits 32 bits, but the source is short
%! });
