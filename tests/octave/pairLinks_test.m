% pairLinks, called as a user calls it.

%!function W = linksByRule(v, F, rule)
%!  % Every pair straight from the rule table. Octave's log of a negative
%!  % number is complex, where the C library's gives NaN. Rule 3's log is
%!  % the correctly rounded one; Octave's (the C library's) stands in for it
%!  % here because every quotient these tests pass it is one whose log the
%!  % C library rounds correctly (checked against MPFR).
%!  n = rows(v);
%!  W = zeros(n);
%!  for c = 1:n
%!    for r = 1:n
%!      f = F(r, c);
%!      switch rule
%!        case 1
%!          W(r, c) = f * v(r);
%!        case 2
%!          W(r, c) = abs(v(r) - v(c)) * f;
%!        case 3
%!          q = v(r) / v(c);
%!          if q < 0
%!            l = NaN;
%!          else
%!            l = log(q);
%!          end
%!          W(r, c) = abs(l) * f;
%!        case 4
%!          W(r, c) = f / (abs(v(r) - v(c)) + 1e-12);
%!      end
%!    end
%!  end
%!endfunction

%!shared v, F
%! v = [2.5; -3; 0; Inf; -Inf; NaN; 1e-300; 7; -0; 0.1];
%! F = reshape(mod((1:100) * 7.3, 19) - 9, 10, 10);
%! F(2, 1) = 0; F(4, 3) = 0; F(1, 4) = 0; F(5, 5) = -0; F(6, 2) = Inf; F(7, 8) = NaN;

%!test  # every rule on zero, negative, infinite and NaN node values and zero factors
%! for rule = 1:4
%!   W = zeros(10);
%!   pairLinks(v, F, W, rule);
%!   assert_same_bits(W, linksByRule(v, F, rule));
%! end

%!test  # worked by hand: F = [1 2; 3 4], v = [2; -3]
%! F2 = [1 2; 3 4];
%! W = zeros(2); pairLinks([2; -3], F2, W, 1); assert(W, [2 4; -9 -12]);
%! W = zeros(2); pairLinks([2; -3], F2, W, 2); assert(W, [0 10; 15 0]);
%! W = zeros(2); pairLinks([2; -3], F2, W, 4); assert(W, [1e12, 2/(5 + 1e-12); 3/(5 + 1e-12), 4/1e-12]);
%! W = zeros(2); pairLinks([4; 2], F2, W, 3); assert(W, [0, 2*log(2); 3*log(2), 0]);

%!test  # rule 3's log is correctly rounded, also where the C library's is one unit off
%! % W(1, 2) = |log(v(1) / v(2))| rounded to nearest (from MPFR); glibc's log,
%! % and so Octave's on Linux, gives the neighbouring double for each.
%! cases = {870, 152, '3ffbe9eeff32ec33'
%!          397, 872, '3fe92de6a49c8e73'
%!          777, 686, '3fbfe357b40c0dee'
%!          923, 997, '3fb3be3ca89d1828'};
%! for i = 1:rows(cases)
%!   W = zeros(2);
%!   pairLinks([cases{i, 1}; cases{i, 2}], ones(2), W, 3);
%!   assert(num2hex(W(1, 2)), cases{i, 3});
%! end

%!test  # the diagonal and rule 4's 1e-12
%! d = [3; 0.5; 6];
%! Fd = ones(3) + diag(d - 1);
%! vd = [2.5; -4; 0];
%! W = zeros(3); pairLinks(vd, Fd, W, 1); assert(diag(W), d .* vd);
%! W = zeros(3); pairLinks(vd, Fd, W, 2); assert(typecast(diag(W), 'uint64'), typecast(zeros(3, 1), 'uint64'));
%! W = zeros(3); pairLinks(vd, Fd, W, 3); assert_same_bits(diag(W), [0; 0; NaN]);
%! W = zeros(3); pairLinks(vd, Fd, W, 4); assert(diag(W), d / 1e-12);
%! W = zeros(2); pairLinks([1; 1], ones(2), W, 4); assert(W, 1e12 * ones(2));
%! W = zeros(2); pairLinks([1; 0], ones(2), W, 4); assert(W, [1e12, 1/(1 + 1e-12); 1/(1 + 1e-12), 1e12]);
%! assert(1/(1 + 1e-12) != 1);

%!test  # zeros and infinities give the IEEE 754 results
%! W = zeros(2); pairLinks([2; 0], ones(2), W, 3); assert(W(1, 2), Inf);
%! W = zeros(2); pairLinks([0; 2], ones(2), W, 3); assert(W(1, 2), Inf);
%! W = zeros(2); pairLinks([0; 0], ones(2), W, 3); assert(isnan(W(1, 2)));
%! W = zeros(2); pairLinks([2; -2], ones(2), W, 3); assert(isnan(W(1, 2)));
%! W = zeros(2); pairLinks([2; 0], [1 0; 1 1], W, 3); assert(isnan(W(1, 2)));
%! W = zeros(2); pairLinks([Inf; 1], [0 1; 1 1], W, 1); assert(isnan(W(1, 1)));
%! W = zeros(2); pairLinks([Inf; 1], [1 0; 1 1], W, 2); assert(isnan(W(1, 2)));
%! W = zeros(2); pairLinks([Inf; 1], [1 -3; 1 1], W, 4); assert(typecast(W(1, 2), 'uint64'), typecast(-0, 'uint64'));

%!test  # rule codes truncate toward zero; other codes leave the target as it was
%! vr = [1; 3; -2];
%! Fr = magic(3) / 7;
%! W = zeros(3); pairLinks(vr, Fr, W, 2.9); assert_same_bits(W, linksByRule(vr, Fr, 2));
%! W = zeros(3); pairLinks(vr, Fr, W, [4.5 1 1]); assert_same_bits(W, linksByRule(vr, Fr, 4));
%! for code = {0.7, -0.5, 0, 5, -3, NaN, Inf, -Inf, 2^32 + 2}
%!   W = 5 * ones(3);
%!   pairLinks(vr, Fr, W, code{1});
%!   assert(W, 5 * ones(3));
%! end

%!test  # a row of node values is one node: only W(1, 1) is written
%! W = 5 * ones(3);
%! pairLinks([3 9 9 9], [2 5; 5 5], W, 1);
%! expected = 5 * ones(3); expected(1) = 6;
%! assert(W, expected);

%!test  # the target is addressed as n-by-n whatever its shape; elements past n*n stay
%! vr = [1; 4; -2];
%! Fr = magic(3);
%! W = 5 * ones(2, 5);
%! pairLinks([vr, [50; 60; 70]], [Fr(:); 1e300; 1e300]', W, 2);
%! expected = linksByRule(vr, Fr, 2);
%! assert(W, reshape([expected(:); 5], 2, 5));

%!test  # no node values: nothing is written
%! W = 5 * ones(2);
%! pairLinks(zeros(0, 3), [], W, 1);
%! pairLinks([], [], W, 2);
%! assert(W, 5 * ones(2));

%!test  # the same array as factors and target: each element from its own factor
%! vr = [1.5; -2; 4; 0.25];
%! for rule = 1:4
%!   W = magic(4) / 3;
%!   pairLinks(vr, W, W, rule);
%!   assert_same_bits(W, linksByRule(vr, magic(4) / 3, rule));
%! end

%!test  # in place: every variable sharing the target's data sees the weights
%! W = zeros(2);
%! B = W;
%! pairLinks([1; 3], ones(2), W, 2);
%! assert(W, [0 2; 2 0]);
%! assert(B, [0 2; 2 0]);

%!test  # the target of a caller's variable, passed on through a function
%! W = zeros(2);
%! fill = @(target) pairLinks([1; 3], ones(2), target, 2);
%! fill(W);
%! assert(W, [0 2; 2 0]);

%!test  # acceptance: a target one element short is refused and left unchanged
%! W = 5 * ones(1, 8);
%! try
%!   pairLinks([1; 2; 3], ones(3), W, 1);
%!   error('the call was not refused');
%! catch err
%!   assert(err.identifier, 'mapmex:pairLinks:tooFewElements');
%!   assert(! isempty(strfind(err.message, 'input 3 (target) has 8 elements; 3 node values need 9')));
%! end
%! assert(W, 5 * ones(1, 8));

%!test  # every refused call leaves every input unchanged
%! vr = [1; 2; 3]; Fr = magic(3); W = 5 * ones(3);
%! calls = {@() pairLinks(vr, Fr, W), 'notEnoughInputs'; ...
%!          @() pairLinks(vr, single(Fr), W, 1), 'notRealDouble'; ...
%!          @() pairLinks(vr, Fr, W, []), 'emptyParameter'; ...
%!          @() pairLinks(vr, Fr(1:8), W, 2), 'tooFewElements'; ...
%!          @() pairLinks([vr; 4], Fr, W, 2), 'tooFewElements'; ...
%!          @() pairLinks(zeros(3, 0), Fr, W, 1), 'tooFewElements'};
%! for i = 1:rows(calls)
%!   try
%!     calls{i, 1}();
%!     error('call %d was not refused', i);
%!   catch err
%!     assert(err.identifier, ['mapmex:pairLinks:' calls{i, 2}]);
%!   end
%! end
%! try
%!   [x, y] = pairLinks(vr, Fr, W, 1);
%!   error('the call with two outputs was not refused');
%! catch err
%!   assert(err.identifier, 'mapmex:pairLinks:outputNotSupported');
%! end
%! assert(vr, [1; 2; 3]);
%! assert(Fr, magic(3));
%! assert(W, 5 * ones(3));

%!test  # help shows the H1 line, leads with the value form and says the statement changes the target in place
%! text = evalc('help pairLinks');
%! assert(! isempty(strfind(text, 'Weights of all ordered node pairs, in a copy of a target or in place')));
%! assert(! isempty(strfind(text, 'W = pairLinks(VALUES, FACTORS, W0, RULE) gives')));
%! assert(! isempty(strfind(text, 'writes the same bits into W in place')));

%!error id=mapmex:pairLinks:outputNotSupported [x, y] = pairLinks([1; 2], ones(2), zeros(2), 1);
%!error id=mapmex:pairLinks:outputNotSupported [x, y] = pairLinks();
%!error id=mapmex:pairLinks:notEnoughInputs pairLinks()
%!error id=mapmex:pairLinks:notEnoughInputs pairLinks([1; 2], ones(2), zeros(2))
%!error id=mapmex:pairLinks:notRealDouble pairLinks(single([1; 2]), ones(2), zeros(2), 1)
%!error id=mapmex:pairLinks:notRealDouble pairLinks([1; 2], int32(ones(2)), zeros(2), 1)
%!error id=mapmex:pairLinks:notRealDouble pairLinks([1; 2], ones(2), true(2), 1)
%!error id=mapmex:pairLinks:notRealDouble pairLinks([1; 2], ones(2), zeros(2), '1')
%!error id=mapmex:pairLinks:notRealDouble pairLinks([1; 2], ones(2), {zeros(2)}, 1)
%!error id=mapmex:pairLinks:notRealDouble pairLinks([1; 2], ones(2), complex(zeros(2), 1), 1)
%!error id=mapmex:pairLinks:notRealDouble pairLinks([1; 2], sparse(ones(2)), zeros(2), 1)
%!error id=mapmex:pairLinks:emptyParameter pairLinks([1; 2], ones(2), zeros(2), [])
%!error id=mapmex:pairLinks:emptyParameter pairLinks([1; 2], ones(2), zeros(2), zeros(1, 0))
%!error id=mapmex:pairLinks:tooFewElements pairLinks(zeros(5, 0), ones(5), zeros(5), 1)
%!error id=mapmex:pairLinks:tooFewElements pairLinks([1; 2; 3], ones(1, 8), zeros(3), 1)
%!error id=mapmex:pairLinks:tooFewElements pairLinks([1; 2; 3], ones(3), zeros(1, 8), 1)
%!error id=mapmex:pairLinks:tooFewElements pairLinks([1; 2; 3], ones(3), zeros(1, 8), 7)
%!error id=mapmex:pairLinks:tooLarge pairLinks(zeros(46341, 1), 1, 1, 1)
%!error id=mapmex:pairLinks:tooLarge pairLinks(zeros(65536, 1), 1, 1, 1)
%!error id=mapmex:pairLinks:tooLarge W = pairLinks(zeros(65536, 1), 1, 1, 1);

%!test  # one output: a changed copy of the target, the same bits as in place; no input changes
%! warning('off', 'mapmex:pairLinks:targetNotSquare', 'local');  % called so on purpose
%! vr = [2.5; -3; 0; 7];
%! Fr = reshape(mod((1:16) * 3.1, 7) - 3, 4, 4);
%! for rule = {1, 2, 3, 4.9, 0, 9, NaN}
%!   W0 = reshape(-(1:18), 3, 6);     % 18 elements: those past 16 are not written
%!   B = W0;                          % shares W0's data
%!   W = pairLinks(vr, Fr, W0, rule{1});
%!   assert(size(W), [3 6]);
%!   assert(W0, reshape(-(1:18), 3, 6));
%!   assert(B, reshape(-(1:18), 3, 6));
%!   assert(vr, [2.5; -3; 0; 7]);
%!   assert(Fr, reshape(mod((1:16) * 3.1, 7) - 3, 4, 4));
%!   pairLinks(vr, Fr, W0, rule{1});  % now in place
%!   assert_same_bits(W, W0);
%!   assert_same_bits(B, W0);
%!   assert(W(17:18), [-17 -18]);
%! end
%! W0 = 5 * ones(4);
%! assert(pairLinks(vr, Fr, W0, 7), 5 * ones(4));  % a rule that writes nothing returns the copy

%!test  # one output, factors and target one array: the array stays
%! vr = [1.5; -2; 4; 0.25];
%! for rule = 1:4
%!   F = magic(4) / 3;
%!   W = pairLinks(vr, F, F, rule);
%!   assert(F, magic(4) / 3);
%!   assert_same_bits(W, linksByRule(vr, magic(4) / 3, rule));
%! end

%!test  # a target sharing data with what is read is refused, in either form; X stays
%! % In Octave a contiguous range of X and its reshape share X's data.
%! X = rand(4097, 1);
%! X0 = X + 0;                        % a copy with data of its own
%! F = reshape(X(1:4096), 64, 64);
%! W = reshape(X(2:4097), 64, 64);    % X's data from its second element on
%! v = rand(64, 1);
%! for form = 0:1
%!   try
%!     if form == 0
%!       pairLinks(v, F, W, 2);
%!     else
%!       W1 = pairLinks(v, F, W, 2);
%!     end
%!     error('the call was not refused');
%!   catch err
%!     assert(err.identifier, 'mapmex:pairLinks:sharedData');
%!     assert(! isempty(strfind(err.message, 'input 3 (target) overlaps input 2 (factor matrix)')));
%!   end
%!   assert(isequal(X, X0));
%! end
%! try
%!   pairLinks(X(1:64), rand(64), W, 2);  % the node values inside the target
%!   error('the call was not refused');
%! catch err
%!   assert(err.identifier, 'mapmex:pairLinks:sharedData');
%! end
%! assert(isequal(X, X0));
%! % The very same data as factors and target stays allowed, and writes X.
%! pairLinks(v, W, W, 2);
%! assert(! isequal(X, X0));
%! assert(X(1), X0(1));

%!test  # after every refusal Octave goes on and the module still works
%! for bad = {{}, {[1; 2], ones(2), zeros(2)}, {single(1), 1, 1, 1}, {[1; 2], 1, 1, 1}, {1, 1, 1, []}}
%!   try
%!     pairLinks(bad{1}{:});
%!   catch
%!   end
%! end
%! W = zeros(2);
%! pairLinks([1; 4], [1 2; 3 4], W, 1);
%! assert(W, [1 2; 12 16]);

%!test  # the help text: H1 line, "See also", and its example prints what it shows
%! help_example("pairLinks");

%!test  # a row of values: n = 1
%! r = assert_warns(@() pairLinks([2 3 5], magic(3), zeros(3), 1), 1, 'mapmex:pairLinks:rowOfValues', 'input 1 (node values) is 1x3, a row; node values are read one per row, so n = 1 and one weight is written; pass them as a column, values(:)');
%! assert_same_bits(r{1}, [16 0 0; 0 0 0; 0 0 0]);   # rule 1: f * v = 8 * 2
%! meant = assert_no_warning(@() pairLinks([2; 3; 5], magic(3), zeros(3), 1), 1);
%! assert_same_bits(meant{1}, magic(3) .* [2; 3; 5]);

%!test  # a target or factor matrix that is not n x n
%! F = magic(4);
%! r = assert_warns(@() pairLinks([1; 3; 5], F, zeros(4), 2), 1, 'mapmex:pairLinks:targetNotSquare', 'input 3 (target) is 4x4, but 3 node values give a 3-by-3 block of weights, written to its first 9 elements in column order; pass a 3-by-3 target, or [] to W = pairLinks(values, factors, [], rule)');
%! expected = zeros(4);
%! block = abs([1; 3; 5] - [1 3 5]) .* reshape(F(1:9), 3, 3);
%! expected(1:9) = block(:);
%! assert_same_bits(r{1}, expected);
%! r = assert_warns(@() pairLinks([1; 3; 5], F, zeros(3), 2), 1, 'mapmex:pairLinks:factorsNotSquare', 'input 2 (factor matrix) is 4x4, but 3 node values read its first 9 elements as a 3-by-3 matrix in column order; pass a 3-by-3 factor matrix');
%! assert_same_bits(r{1}, block);
%! assert_no_warning(@() pairLinks([1; 3; 5], F(1:3, 1:3), zeros(3), 2), 1);

%!test  # the value form takes [] as a fresh n x n target of zeros
%! v = [1; 3; 5];
%! F = magic(3);
%! for rule = 0:4
%!   W = assert_no_warning(@() pairLinks(v, F, [], rule), 1);
%!   assert_same_bits(W{1}, pairLinks(v, F, zeros(3), rule));
%! end
%! assert_same_bits(v, [1; 3; 5]);
%! assert_same_bits(F, magic(3));
%! refused = false;
%! try
%!   pairLinks(v, F, [], 2);   # as a statement there is nothing to write to
%! catch err
%!   refused = true;
%!   assert(err.identifier, 'mapmex:pairLinks:tooFewElements');
%!   assert(! isempty(strfind(err.message, 'input 3 (target) has 0 elements; 3 node values need 9')));
%! end
%! assert(refused);

%!test  # inputs past the fourth
%! r = assert_warns(@() pairLinks([1; 2], [1 3; 2 4], zeros(2), 1, 5), 1, 'mapmex:pairLinks:extraInputs', 'takes 4 inputs, as in W = pairLinks(values, factors, target, rule); input 5 was ignored');
%! assert_same_bits(r{1}, [1 3; 4 8]);
