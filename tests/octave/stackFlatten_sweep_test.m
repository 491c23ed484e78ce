% stackFlatten, swept with bad calls: each is refused with its identifier,
% leaves every input as it was, and leaves the module working.

%!function stillWorks()
%!  % Maps of 3x2 and 2x2 in a 3x2x2 stack: elements 0 to 5, then 6, 7, 9, 10.
%!  assert(stackFlatten(reshape(0:11, 3, 2, 2), [3 2; 2 2]), [0; 1; 2; 3; 4; 5; 6; 7; 9; 10]);
%!endfunction

%!test  # the stack and the size table in every other class, complex or sparse
%! sweep_calls('stackFlatten', @stillWorks, every_class_in(@() {reshape(0:11, 3, 2, 2), [3 2; 2 2]}, 1));

%!test  # missing inputs, short tables and short stacks
%! sweep_calls('stackFlatten', @stillWorks, {
%!   'notEnoughInputs', 1, @() {}
%!   'notEnoughInputs', 0, @() {}
%!   'notEnoughInputs', 1, @() {reshape(0:11, 3, 2, 2)}
%!   'notEnoughInputs', 1, @() {single(1)}                         % the count is checked first
%!   'notRealDouble',   1, @() {single(reshape(0:11, 3, 2, 2)), [NaN 2]}  % input 1 before the sizes
%!   'notRealDouble',   1, @() {reshape(0:11, 3, 2, 2), int8(zeros(0, 2))}
%!   'tooFewElements',  1, @() {reshape(0:11, 3, 2, 2), 3}          % one row, one column
%!   'tooFewElements',  1, @() {reshape(0:11, 3, 2, 2), [3; 2]}     % two rows, one column
%!   'tooFewElements',  1, @() {reshape(0:10, 1, 11), [3 2; 2 2]}   % one element short
%!   'tooFewElements',  0, @() {[], [1 1]}
%!   'tooFewElements',  1, @() {zeros(1, 5), [2 3]}
%!   'tooFewElements',  1, @() {reshape(0:11, 3, 2, 2), [40000 40000]}  % fits 32 bits, the stack is short
%! });

%!test  # NaN, infinite, negative and huge sizes, and maps larger than their slot
%! sweep_calls('stackFlatten', @stillWorks, {
%!   'badSize',         1, @() {reshape(0:11, 3, 2, 2), [NaN 2; 2 2]}
%!   'badSize',         1, @() {reshape(0:11, 3, 2, 2), [3 2; 2 Inf]}
%!   'badSize',         1, @() {reshape(0:11, 3, 2, 2), [3 -Inf]}
%!   'badSize',         1, @() {reshape(0:11, 3, 2, 2), [3 2; -1 2]}
%!   'badSize',         1, @() {reshape(0:11, 3, 2, 2), [3 2; -0.5 2]}  % its product would lower the length
%!   'badSize',         1, @() {reshape(0:11, 3, 2, 2), [3 2; 4 NaN]}   % every size before any slot fit
%!   'mapExceedsSlot',  1, @() {reshape(0:11, 3, 2, 2), [2 2; 3 1]}
%!   'mapExceedsSlot',  1, @() {reshape(0:11, 3, 2, 2), [2 1; 1 2]}
%!   'mapExceedsSlot',  1, @() {reshape(0:11, 3, 2, 2), [2.9 2; 3 1]}   % the slot has 2 rows
%!   'tooLarge',        1, @() {reshape(0:11, 3, 2, 2), [2^31 0]}
%!   'tooLarge',        1, @() {reshape(0:11, 3, 2, 2), [1 1e10]}
%!   'tooLarge',        1, @() {reshape(0:11, 3, 2, 2), [50000 50000]}           % one product
%!   'tooLarge',        1, @() {reshape(0:11, 3, 2, 2), [40000 40000; 40000 40000]}  % their sum
%!   'tooLarge',        1, @() {reshape(0:11, 3, 2, 2), [40000 40000; 0 0]}      % two slots
%!   'tooLarge',        1, @() {reshape(0:11, 3, 2, 2), zeros(2^31, 0)}
%!   'tooLarge',        1, @() {reshape(0:11, 3, 2, 2), zeros(2^32, 0)}  % its low 32 bits would be 0 rows
%!   'tooLarge',        1, @() {zeros(2^31, 0), [1 1]}
%! });
