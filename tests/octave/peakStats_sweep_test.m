% peakStats, swept with bad calls: each is refused with its identifier, leaves
% every input as it was, and leaves the module working.

%!function A = peakMap()
%!  A = ones(3);
%!  A(2, 2) = 5;
%!endfunction

%!function stillWorks()
%!  % A 3x3 map of ones with 5 at the centre, threshold 2: one peak of 5.
%!  [m, n, s] = peakStats(peakMap(), 2);
%!  assert([m, n, s], [5, 1, 5]);
%!endfunction

%!test  # the map and the threshold in every other class, complex or sparse
%! sweep_calls('peakStats', @stillWorks, every_class_in(@() {peakMap(), 2}, 3));

%!test  # missing inputs, empty thresholds, other classes and sides beyond 32 bits
%! sweep_calls('peakStats', @stillWorks, {
%!   'notEnoughInputs', 0, @() {}
%!   'notEnoughInputs', 3, @() {}
%!   'notEnoughInputs', 3, @() {peakMap()}
%!   'notEnoughInputs', 1, @() {single(1)}                     % the count is checked first
%!   'emptyParameter',  3, @() {peakMap(), []}
%!   'emptyParameter',  1, @() {peakMap(), zeros(0, 1)}
%!   'emptyParameter',  2, @() {peakMap(), zeros(3, 0)}
%!   'emptyParameter',  3, @() {zeros(0, 0), []}
%!   'notRealDouble',   3, @() {peakMap(), zeros(0, 0, 'single')}  % the class before the emptiness
%!   'notRealDouble',   3, @() {peakMap(), uint16([])}
%!   'notRealDouble',   1, @() {peakMap(), NaN + 1i}
%!   'notRealDouble',   3, @() {peakMap(), sparse(NaN)}
%!   'notRealDouble',   3, @() {peakMap(), true}
%!   'notRealDouble',   3, @() {peakMap(), {}}
%!   'notRealDouble',   3, @() {peakMap(), struct()}
%!   'notRealDouble',   3, @() {single(peakMap()), []}         % input 1 before input 2
%!   'notRealDouble',   0, @() {int64(peakMap()), 0}
%!   'notRealDouble',   3, @() {'abc', 0}
%!   'notRealDouble',   3, @() {sparse(3, 3), 0}
%!   'tooLarge',        3, @() {zeros(2^31, 0), 0}
%!   'tooLarge',        3, @() {zeros(0, 2^32 + 3), 0}           % its low 32 bits would read 3 columns
%!   'tooLarge',        3, @() {peakMap(), zeros(2^31, 0)}      % the size before the emptiness
%! });
