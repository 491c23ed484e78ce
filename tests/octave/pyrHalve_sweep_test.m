% pyrHalve, swept with bad calls: each is refused with its identifier, leaves
% every input as it was, and leaves the module working.

%!function stillWorks()
%!  % Rows of a ramp give the worked example, each output rounded to single.
%!  expected = double(single([23/26, 2.5, 4.5, 6.5, 261/31]));
%!  assert(pyrHalve(repmat(0:10, 11, 1)), repmat(expected, 5, 1));
%!endfunction

%!test  # the image in every other class, complex or sparse
%! sweep_calls('pyrHalve', @stillWorks, every_class_in(@() {repmat(0:10, 11, 1)}, 1));

%!test  # no input, other classes and shapes, and sides beyond 32 bits
%! sweep_calls('pyrHalve', @stillWorks, {
%!   'notEnoughInputs', 1, @() {}
%!   'notEnoughInputs', 0, @() {}
%!   'notRealDouble',   1, @() {single(7)}                      % small: would pass through
%!   'notRealDouble',   1, @() {zeros(0, 0, 'single')}
%!   'notRealDouble',   1, @() {int8(ones(12))}
%!   'notRealDouble',   1, @() {int16(ones(3))}
%!   'notRealDouble',   1, @() {uint16(ones(12, 20))}
%!   'notRealDouble',   1, @() {uint32(ones(12))}
%!   'notRealDouble',   1, @() {int64(ones(12))}
%!   'notRealDouble',   0, @() {uint64(ones(12))}
%!   'notRealDouble',   1, @() {true(0, 0)}
%!   'notRealDouble',   1, @() {''}
%!   'notRealDouble',   1, @() {repmat('abcdefghijkl', 12, 1)}
%!   'notRealDouble',   1, @() {cell(0, 0)}
%!   'notRealDouble',   1, @() {struct([])}
%!   'notRealDouble',   1, @() {ones(12) + 1i}
%!   'notRealDouble',   1, @() {complex(zeros(0, 0), zeros(0, 0))}
%!   'notRealDouble',   1, @() {complex(single(ones(12)), 1)}
%!   'notRealDouble',   1, @() {sparse(12, 12)}
%!   'notRealDouble',   1, @() {sparse(true(12))}
%!   'notRealDouble',   1, @() {sparse(ones(12)) * 1i}
%!   'notRealDouble',   1, @() {@sin}
%!   'notRealDouble',   1, @() {int32(ones(12)), ones(12)}        % a good extra input does not help
%!   'tooLarge',        1, @() {zeros(2^31, 0)}
%!   'tooLarge',        1, @() {zeros(0, 2^31)}
%!   'tooLarge',        0, @() {zeros(2^32 + 12, 0)}              % its low 32 bits would read 12 rows
%!   'tooLarge',        1, @() {zeros(2^31, 0, 3)}
%! });
