% pairLinks, swept with bad calls: each is refused with its identifier, leaves
% every input as it was (the target included), and leaves the module working.

%!function args = goodCall()
%!  % Rule 1 would write [2 4; -9 -12] over a target of fives.
%!  args = {[2; -3], [1 2; 3 4], 5 * ones(2), 1};
%!endfunction

%!function stillWorks()
%!  W = 5 * ones(2);
%!  pairLinks([2; -3], [1 2; 3 4], W, 1);
%!  assert(W, [2 4; -9 -12]);
%!endfunction

%!test  # the sweep sees a write into the target, and each call builds its inputs afresh
%! args = goodCall();
%! before = snapshot(args);
%! pairLinks(args{:});
%! assert(args{3}, [2 4; -9 -12]);
%! assert(! isequal(snapshot(args), before));
%! assert(isequal(snapshot(goodCall()), before));

%!test  # every input in every other class, complex or sparse
%! sweep_calls('pairLinks', @stillWorks, every_class_in(@goodCall, 0));

%!test  # more than one output, missing inputs and empty rule codes
%! sweep_calls('pairLinks', @stillWorks, {
%!   'outputNotSupported', 2, @() {}                                  % before the count
%!   'outputNotSupported', 2, @goodCall
%!   'outputNotSupported', 3, @goodCall
%!   'outputNotSupported', 2, @() {single([2; -3]), [1 2; 3 4], 5 * ones(2), 1}
%!   'outputNotSupported', 2, @() {[2; -3], [1 2; 3 4], 5 * ones(1, 3), 1}
%!   'notEnoughInputs',    0, @() {}
%!   'notEnoughInputs',    0, @() {[2; -3]}
%!   'notEnoughInputs',    0, @() {[2; -3], [1 2; 3 4]}
%!   'notEnoughInputs',    0, @() {[2; -3], [1 2; 3 4], 5 * ones(2)}
%!   'notEnoughInputs',    0, @() {single([2; -3])}                   % the count before the class
%!   'emptyParameter',     0, @() {[2; -3], [1 2; 3 4], 5 * ones(2), []}
%!   'emptyParameter',     0, @() {[2; -3], [1 2; 3 4], 5 * ones(2), zeros(1, 0)}
%!   'notRealDouble',      0, @() {[2; -3], [1 2; 3 4], 5 * ones(2), zeros(0, 0, 'single')}
%!   'notRealDouble',      0, @() {[2; -3], single([1 2; 3 4]), 5 * ones(2), []}  % input 2 before input 4
%!   'notRealDouble',      0, @() {[2; -3], [1 2; 3 4], sparse(2, 2), 1}
%!   'notRealDouble',      0, @() {[2; -3], [1 2; 3 4], 5 * ones(2) + 1i, 1}
%!   'notRealDouble',      0, @() {[2; -3], [1 2; 3 4], {5 * ones(2)}, 1}
%! });

%!test  # short node values, factors and targets, and more pairs than 32 bits index
%! sweep_calls('pairLinks', @stillWorks, {
%!   'tooFewElements',     0, @() {zeros(2, 0), [1 2; 3 4], 5 * ones(2), 1}  % two rows, no data
%!   'tooFewElements',     0, @() {[2; -3], [1 2 3], 5 * ones(2), 1}          % one element short
%!   'tooFewElements',     0, @() {[2; -3], [1 2; 3 4], 5 * ones(1, 3), 1}    % one element short
%!   'tooFewElements',     0, @() {[2; -3], [1 2; 3 4], [], 1}
%!   'tooFewElements',     0, @() {[2; -3; 7], [1 2; 3 4], 5 * ones(3), 1}    % three nodes, four factors
%!   'tooFewElements',     0, @() {[2; -3], [1 2; 3 4], 5 * ones(1, 3), NaN}  % refused whatever the rule
%!   'tooLarge',           0, @() {zeros(46341, 1), [1 2; 3 4], 5 * ones(2), 1}  % 46341^2 pairs
%!   'tooLarge',           0, @() {zeros(2^31, 0), [1 2; 3 4], 5 * ones(2), 1}
%!   'tooLarge',           0, @() {zeros(2^32 + 2, 0), [1 2; 3 4], 5 * ones(2), 1}  % low 32 bits: 2 rows
%!   'tooLarge',           0, @() {[2; -3], [1 2; 3 4], zeros(0, 2^31), 1}
%!   'tooLarge',           0, @() {[2; -3], [1 2; 3 4], 5 * ones(2), zeros(2^31, 0)}
%!   'tooLarge',           0, @() {zeros(65536, 1), 1, 1, 1}                 % 2^32 pairs: 0 in 32 bits
%! });

%!test  # the value form (one output) is refused alike, and changes no input
%! sweep_calls('pairLinks', @stillWorks, every_class_in(@goodCall, 1));
%! sweep_calls('pairLinks', @stillWorks, {
%!   'notEnoughInputs',    1, @() {[2; -3], [1 2; 3 4], 5 * ones(2)}
%!   'emptyParameter',     1, @() {[2; -3], [1 2; 3 4], 5 * ones(2), []}
%!   'tooFewElements',     1, @() {[2; -3], [1 2; 3 4], 5 * ones(1, 3), 1}
%!   'tooFewElements',     1, @() {[2; -3], [1 2; 3 4], 5 * ones(1, 3), NaN}
%!   'tooLarge',           1, @() {zeros(46341, 1), [1 2; 3 4], 5 * ones(2), 1}
%!   'tooLarge',           1, @() {zeros(65536, 1), 1, 1, 1}
%! });

%!function args = sharing(which)
%!  % One buffer X: contiguous ranges of it and their reshapes share its data.
%!  X = [2; -3; 1; 2; 3; 4; 5; 5; 5];
%!  if which == 0
%!    args = {X(1:2), [1 2; 3 4], reshape(X(2:5), 2, 2), 1};   % target over value 2
%!  else
%!    args = {[2; -3], reshape(X(3:6), 2, 2), reshape(X(4:7), 2, 2), 1};  % factors and target offset by one
%!  end
%!endfunction

%!test  # targets that share data with the node values or the factors
%! sweep_calls('pairLinks', @stillWorks, {
%!   'sharedData',         0, @() sharing(0)
%!   'sharedData',         1, @() sharing(0)
%!   'sharedData',         0, @() sharing(1)
%!   'sharedData',         1, @() sharing(1)
%! });
