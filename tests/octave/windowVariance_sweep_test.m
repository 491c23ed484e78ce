% windowVariance, swept with bad calls: each is refused with its identifier,
% leaves every input as it was, and leaves the module working.

%!function stillWorks()
%!  % 1x3 image (1, 3, 5), w = 3: the ends see two values, the middle three.
%!  assert(windowVariance([1 3 5], 3), [1, 8/3, 1]);
%!endfunction

%!test  # the image and the width in every other class, complex or sparse
%! sweep_calls('windowVariance', @stillWorks, every_class_in(@() {magic(4), 3}, 1));

%!test  # missing inputs, empty widths, other classes and sides beyond 32 bits
%! sweep_calls('windowVariance', @stillWorks, {
%!   'notEnoughInputs', 1, @() {}
%!   'notEnoughInputs', 0, @() {}
%!   'notEnoughInputs', 1, @() {magic(4)}
%!   'notEnoughInputs', 1, @() {single(1)}                     % the count is checked first
%!   'emptyParameter',  1, @() {magic(4), []}
%!   'emptyParameter',  1, @() {magic(4), zeros(1, 0)}
%!   'emptyParameter',  0, @() {magic(4), zeros(0, 3)}
%!   'emptyParameter',  1, @() {zeros(0, 0), []}
%!   'notRealDouble',   1, @() {magic(4), zeros(0, 0, 'single')}  % the class before the emptiness
%!   'notRealDouble',   1, @() {magic(4), int8([])}
%!   'notRealDouble',   1, @() {magic(4), ''}
%!   'notRealDouble',   1, @() {magic(4), {}}
%!   'notRealDouble',   1, @() {magic(4), 3 + 2i}
%!   'notRealDouble',   1, @() {magic(4), sparse(1, 1)}
%!   'notRealDouble',   1, @() {magic(4), @sin}
%!   'notRealDouble',   1, @() {single(magic(4)), []}          % input 1 before input 2
%!   'notRealDouble',   1, @() {int64(magic(4)), 3}
%!   'notRealDouble',   1, @() {sparse(true(4)), 3}
%!   'notRealDouble',   1, @() {complex(zeros(0, 0), zeros(0, 0)), 3}
%!   'tooLarge',        1, @() {zeros(2^31, 0), 3}
%!   'tooLarge',        1, @() {zeros(2^32 + 4, 0), 3}           % its low 32 bits would read 4 rows
%!   'tooLarge',        1, @() {magic(4), zeros(0, 2^31)}       % the size before the emptiness
%! });
