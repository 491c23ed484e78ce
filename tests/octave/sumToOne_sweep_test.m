% sumToOne, swept with bad calls: each is refused with its identifier, leaves
% its matrix as it was, and leaves the module working.

%!function args = goodCall()
%!  % Columns [1; 3] and [2; -1] would become [0.25; 0.75] and stay [2; -1].
%!  args = {[1 2; 3 -1] .* ones(2)};
%!endfunction

%!function stillWorks()
%!  A = [1 2; 3 -1] .* ones(2);
%!  sumToOne(A);
%!  assert(A, [0.25 2; 0.75 -1]);
%!endfunction

%!test  # the sweep sees a write into the matrix, and each call builds its input afresh
%! args = goodCall();
%! before = snapshot(args);
%! sumToOne(args{:});
%! assert(args{1}, [0.25 2; 0.75 -1]);
%! assert(! isequal(snapshot(args), before));
%! assert(isequal(snapshot(goodCall()), before));

%!test  # the matrix in every other class, complex or sparse
%! sweep_calls('sumToOne', @stillWorks, every_class_in(@goodCall, 0));

%!test  # more than one output, no input, other classes and sides beyond 32 bits
%! sweep_calls('sumToOne', @stillWorks, {
%!   'outputNotSupported', 2, @() {}                                  % before the count
%!   'outputNotSupported', 2, @goodCall
%!   'outputNotSupported', 3, @goodCall
%!   'outputNotSupported', 2, @() {[1 2; 3 -1] .* ones(2), 'ignored'}
%!   'outputNotSupported', 2, @() {[]}
%!   'outputNotSupported', 2, @() {single([1 2; 3 -1])}               % before the class
%!   'notEnoughInputs',    0, @() {}
%!   'notRealDouble',      0, @() {single(7)}
%!   'notRealDouble',      0, @() {int8([1 2; 3 -1])}
%!   'notRealDouble',      0, @() {uint16([1 2; 3 1])}
%!   'notRealDouble',      0, @() {int64([1 2; 3 -1])}
%!   'notRealDouble',      0, @() {uint64([1 2; 3 1])}
%!   'notRealDouble',      0, @() {true(0, 0)}
%!   'notRealDouble',      0, @() {''}
%!   'notRealDouble',      0, @() {struct([])}
%!   'notRealDouble',      0, @() {[1 2; 3 -1] + 1i}
%!   'notRealDouble',      0, @() {complex(zeros(0, 0), zeros(0, 0))}
%!   'notRealDouble',      0, @() {complex(single([1 2; 3 -1]), 0)}
%!   'notRealDouble',      0, @() {sparse(2, 2)}
%!   'notRealDouble',      0, @() {sparse([1 2; 3 -1]) * 1i}
%!   'notRealDouble',      0, @() {@sin}
%!   'tooLarge',           0, @() {zeros(2^31, 0)}
%!   'tooLarge',           0, @() {zeros(0, 2^31)}
%!   'tooLarge',           0, @() {zeros(2^32 + 2, 0)}                % its low 32 bits would be 2 rows
%! });

%!test  # the value form (one output) is refused alike
%! sweep_calls('sumToOne', @stillWorks, every_class_in(@goodCall, 1));
%! sweep_calls('sumToOne', @stillWorks, {
%!   'notEnoughInputs',    1, @() {}
%!   'tooLarge',           1, @() {zeros(2^31, 0)}
%!   'tooLarge',           1, @() {zeros(2^32 + 2, 0)}
%! });
