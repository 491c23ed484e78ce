% binSpread, swept with bad calls: each is refused with its identifier, leaves
% every input as it was, and leaves the module working.

%!function stillWorks()
%!  % Values 4 and 6 over bins [0 1] and [1 2 3] of five.
%!  assert(binSpread([4; 6], [0 2 0 1 0; 0 3 1 2 3], 5), [2; 4; 2; 2; 0]);
%!endfunction

%!test  # the values, the table and the bin count in every other class, complex or sparse
%! sweep_calls('binSpread', @stillWorks, every_class_in(@() {[4; 6], [0 2 0 1 0; 0 3 1 2 3], 5}, 1));

%!test  # missing inputs, empty bin counts, short values and short tables
%! T = [0 2 0 1 0; 0 3 1 2 3];
%! sweep_calls('binSpread', @stillWorks, {
%!   'notEnoughInputs', 1, @() {}
%!   'notEnoughInputs', 0, @() {}
%!   'notEnoughInputs', 1, @() {[4; 6]}
%!   'notEnoughInputs', 1, @() {[4; 6], T}
%!   'notEnoughInputs', 1, @() {single([4; 6])}                    % the count is checked first
%!   'emptyParameter',  1, @() {[4; 6], T, []}
%!   'emptyParameter',  0, @() {[4; 6], T, zeros(0, 1)}
%!   'notRealDouble',   1, @() {[4; 6], T, zeros(0, 0, 'single')}  % the class before the emptiness
%!   'notRealDouble',   1, @() {single([4; 6]), T, []}            % input 1 before input 3
%!   'notRealDouble',   1, @() {[4; 6], T, 5 + 1i}
%!   'tooFewElements',  1, @() {zeros(2, 0), T, 5}                 % two rows of values, no data
%!   'tooFewElements',  1, @() {[4; 6], [0; 2; 0], 5}              % no room for the counts
%!   'tooFewElements',  1, @() {[4; 6], T(1:9), 5}                 % one element short
%!   'tooFewElements',  1, @() {[4; 6], [0 4 0 1 2; 0 1 0 0 0], 5}  % a count past the last column
%!   'tooFewElements',  1, @() {[4; 6], [0 2^31-1 0; 0 0 0], 5}   % a huge count
%!   'tooFewElements',  1, @() {[4; 6], [0 0 0; 0 1e9 0], 5}
%!   'tooLarge',        1, @() {zeros(2^31, 0), T, 5}
%!   'tooLarge',        1, @() {zeros(2^32 + 2, 0), T, 5}          % its low 32 bits would be 2 rows
%!   'tooLarge',        1, @() {[4; 6], T, zeros(2^31, 0)}         % the size before the emptiness
%! });

%!test  # NaN, infinite and negative bin counts; bins outside the result
%! T = [0 2 0 1 0; 0 3 1 2 3];
%! sweep_calls('binSpread', @stillWorks, {
%!   'badSize',         1, @() {[4; 6], T, NaN}
%!   'badSize',         1, @() {[4; 6], T, -1}
%!   'badSize',         1, @() {[4; 6], T, Inf}
%!   'badSize',         1, @() {[4; 6], T, -Inf}
%!   'badSize',         1, @() {[4; 6], [0 2 0 9 0; 0 3 1 2 3], NaN}  % the bin count before the bins
%!   'outOfRange',      1, @() {[4; 6], [0 2 0 5 0; 0 3 1 2 3], 5}    % bin B, one past the last
%!   'outOfRange',      1, @() {[4; 6], [0 2 0 -1 0; 0 3 1 2 3], 5}
%!   'outOfRange',      1, @() {[4; 6], [0 2 0 1 0; 0 3 1 2 NaN], 5}
%!   'outOfRange',      1, @() {[4; 6], [0 2 Inf 1 0; 0 3 1 2 3], 5}
%!   'outOfRange',      1, @() {[4; 6], [0 2 0 1e10 0; 0 3 1 2 3], 5}
%!   'outOfRange',      1, @() {[4; 6], [0 2 0 2^32 + 1 0; 0 3 1 2 3], 5}  % its low 32 bits would be 1
%!   'outOfRange',      1, @() {[4; 6], T, 0}                         % no bins at all
%!   'outOfRange',      1, @() {[4; 6], T, 3.9}                       % three bins, bin 3 listed
%! });

%!test  # bin counts beyond 32 bits are too large, as sizes are in the other functions
%! T = [0 2 0 1 0; 0 3 1 2 3];
%! sweep_calls('binSpread', @stillWorks, {
%!   'tooLarge',        1, @() {[4; 6], T, 2^31}
%!   'tooLarge',        1, @() {[4; 6], T, 1e10}
%!   'tooLarge',        1, @() {[4; 6], T, 2^32 + 5}                  % its low 32 bits would be 5
%! });
