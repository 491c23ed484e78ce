% windowVariance, called as a user calls it.

%!function V = reference_variance(A, h)
%!  % The rule as written: the full square, each position tested against the
%!  % image; window columns outer, rows inner; K counted in steps of 1.
%!  [M, N] = size(A);
%!  V = zeros(M, N);
%!  for c = 1:N
%!    for r = 1:M
%!      s1 = 0; s2 = 0; k = 0;
%!      for kc = c-h:c+h
%!        for l = r-h:r+h
%!          if kc >= 1 && kc <= N && l >= 1 && l <= M
%!            v = A(l, kc);
%!            s1 = s1 + v; s2 = s2 + v * v; k = k + 1;
%!          end
%!        end
%!      end
%!      if k > 0
%!        m = s1 / k; p = k * m; p = p * m;
%!        V(r, c) = (s2 - p) / k;
%!      end
%!    end
%!  end
%!endfunction

%!function v = whole_variance(A)
%!  % Population variance of the whole image, its elements in memory order.
%!  s1 = 0; s2 = 0; k = 0;
%!  for x = A(:)'
%!    s1 = s1 + x; s2 = s2 + x * x; k = k + 1;
%!  end
%!  m = s1 / k; p = k * m; p = p * m;
%!  v = (s2 - p) / k;
%!endfunction

%!function assert_bits(a, b)
%!  assert(size(a), size(b));
%!  assert(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
%!endfunction

%!test  # the 3x3 example
%! V = windowVariance([1 2 3; 4 5 6; 7 8 9], 3);
%! assert_bits(V, [2.5, 35/12, 2.5; 6.25, 20/3, 6.25; 2.5, 35/12, 2.5]);

%!test  # the 1x3 example, as a row and as a column
%! assert_bits(windowVariance([1 3 5], 3), [1, 8/3, 1]);
%! assert_bits(windowVariance([1; 3; 5], 3), [1; 8/3; 1]);

%!test  # 0.3 everywhere: the operation order leaves -2^-53/9 at the centre
%! V = windowVariance(0.3 * ones(3), 3);
%! expected = zeros(3); expected(2, 2) = -2^-53 / 9;
%! assert_bits(V, expected);
%! assert(V(2, 2) < 0);

%!test  # widths: the fraction is dropped, then the integer is halved toward zero
%! A = rand(6, 5) * 10 - 5;
%! for wh = [3 1; 3.9 1; 2 1; 4 2; 5 2; 5.9 2; 6 3; 1.9 0; 0 0; -0.5 0; -1.9 0; -2 -1; -3 -1; -4.5 -2]'
%!   assert_bits(windowVariance(A, wh(1)), reference_variance(A, wh(2)));
%! end
%! assert_bits(windowVariance(A, 4), windowVariance(A, 5));
%! assert_bits(windowVariance(A, 3.9), windowVariance(A, 3));

%!test  # h = 0: 0 where v*v is finite, NaN for infinities, NaN and huge values
%! A = [1.5, -0, 7; Inf, -Inf, NaN; 1e300, 1e154, realmin];
%! V = windowVariance(A, 1);
%! expected_nan = logical([0 0 0; 1 1 1; 1 0 0]);
%! assert(isnan(V), expected_nan);
%! assert_bits(V(! expected_nan), zeros(5, 1));

%!test  # widths -3 to 3 on images holding Inf and NaN: h = trunc(w) / 2, halved toward zero
%! % [1 Inf; 2 3]: h = 0 is each element alone, 0 for a finite one and
%! % Inf - Inf = NaN for Inf; every 3x3 window holds the Inf; h < 0 is empty.
%! A = [1 Inf; 2 3];
%! maps = {zeros(2), [0 NaN; 0 0], NaN(2)};  # h = -1, 0, 1
%! % (1 NaN 2 3 4 5 -Inf): the 1x3 windows {2, 3, 4} and {3, 4, 5} are finite,
%! % (29 - 27) / 3 and (50 - 48) / 3.
%! B = [1 NaN 2 3 4 5 -Inf];
%! rowMaps = {zeros(1, 7), [0 NaN 0 0 0 0 NaN], [NaN NaN NaN 2/3 2/3 NaN NaN]};
%! for wh = [-3.9 -1; -3 -1; -2.5 -1; -2 -1; -1.9 0; -1.5 0; -1 0; -0.5 0; 0 0; 0.5 0; 1 0; 1.9 0; 2 1; 2.9 1; 3 1; 3.9 1]'
%!   assert_same_bits(windowVariance(A, wh(1)), maps{wh(2) + 2});
%!   assert_same_bits(windowVariance(B, wh(1)), rowMaps{wh(2) + 2});
%!   assert_same_bits(windowVariance(B', wh(1)), rowMaps{wh(2) + 2}');
%! end
%! assert_same_bits(windowVariance([1 Inf; 2 3], -1), [0 NaN; 0 0]);
%! assert_same_bits(windowVariance([1 Inf; 2 3], -0), [0 NaN; 0 0]);

%!test  # an empty image may have 2147483647 rows or columns, not 2^31
%! assert(size(windowVariance(zeros(2147483647, 0), 3)), [2147483647 0]);
%! assert(size(windowVariance(zeros(0, 2147483647), 3)), [0 2147483647]);
%! assert_refused(@() windowVariance(zeros(2^31, 0), 3), 'mapmex:windowVariance:tooLarge', 'input 1 (image) is 2147483648x0; rows and columns must each be at most 2147483647');
%! assert_refused(@() windowVariance(zeros(0, 2^31), 3), 'mapmex:windowVariance:tooLarge', 'input 1 (image) is 0x2147483648; rows and columns must each be at most 2147483647');

%!test  # h < 0: all zeros whatever the image holds
%! A = [NaN, Inf; -3, 1e300];
%! assert_bits(windowVariance(A, -2), zeros(2));
%! assert_bits(windowVariance(A, -1000), zeros(2));

%!test  # 7x5 image: extreme widths give the defined map, with no overflow
%! A = reshape(mod((1:35) * 37, 101) / 7 - 5, 7, 5);
%! assert_bits(windowVariance(A, 2147483647), repmat(whole_variance(A), 7, 5));
%! assert_bits(windowVariance(A, 12), repmat(whole_variance(A), 7, 5));  # h = 6 covers 7 rows
%! assert(windowVariance(A, 11)(1) != whole_variance(A));
%! for w = [-2147483648, -2147483648.5, -3, -2]
%!   assert_bits(windowVariance(A, w), zeros(7, 5));
%! end

%!test  # a width with no 32-bit value is refused, not read as an all-zero map
%! A = reshape(mod((1:35) * 37, 101) / 7 - 5, 7, 5);
%! before = A;
%! widths = {NaN, 'NaN'; Inf, 'Inf'; -Inf, '-Inf'; 1e300, '1e+300'; -1e300, '-1e+300'; 2147483648, '2147483648'; -2147483649, '-2147483649'};
%! for k = 1:rows(widths)
%!   w = widths{k, 1};
%!   assert_refused(@() windowVariance(A, w), 'mapmex:windowVariance:badSize', ['input 2 (width) is ' widths{k, 2} '; a width must be finite and truncate to a 32-bit integer (-2147483648 to 2147483647)']);
%!   assert_bits(A, before);
%! end

%!test  # matches the rule on random images; a NaN spoils exactly its windows
%! for shape = {[1 7], [7 1], [5 7], [8 3]}
%!   A = randn(shape{1});
%!   for h = [0 1 2 4]
%!     assert_bits(windowVariance(A, 2 * h + 1), reference_variance(A, h));
%!   end
%! end
%! A = rand(6, 7); A(1, 4) = NaN;
%! expected = false(6, 7); expected(1:2, 3:5) = true;
%! assert(isnan(windowVariance(A, 3)), expected);

%!test  # constant small integers give exact zeros
%! assert_bits(windowVariance(7 * ones(4, 5), 5), zeros(4, 5));

%!test  # empty images give empty maps of the same shape
%! assert(size(windowVariance(zeros(0, 4), 3)), [0 4]);
%! assert(size(windowVariance(zeros(3, 0), 3)), [3 0]);
%! assert(size(windowVariance([], 3)), [0 0]);

%!test  # only the first width element and the first two inputs count; A is only read
%! warning('off', 'mapmex:windowVariance:extraInputs', 'local');  % called so on purpose
%! A = rand(4, 5); A0 = A;
%! V = windowVariance(A, [3 9 -7], 'ignored', 1);
%! assert_bits(V, reference_variance(A0, 1));
%! assert(A, A0);

%!test  # help shows the H1 line
%! text = evalc('help windowVariance');
%! assert(! isempty(strfind(text, 'Local variance map over a square window')));

%!error id=mapmex:windowVariance:notEnoughInputs windowVariance()
%!error id=mapmex:windowVariance:notEnoughInputs windowVariance(rand(3))
%!error id=mapmex:windowVariance:notRealDouble windowVariance(single(rand(3)), 3)
%!error id=mapmex:windowVariance:notRealDouble windowVariance(int32(ones(3)), 3)
%!error id=mapmex:windowVariance:notRealDouble windowVariance(true(3), 3)
%!error id=mapmex:windowVariance:notRealDouble windowVariance('abc', 3)
%!error id=mapmex:windowVariance:notRealDouble windowVariance({rand(3)}, 3)
%!error id=mapmex:windowVariance:notRealDouble windowVariance(complex(rand(3), 1), 3)
%!error id=mapmex:windowVariance:notRealDouble windowVariance(sparse(rand(3)), 3)
%!error id=mapmex:windowVariance:notRealDouble windowVariance(rand(3), int32(3))
%!error id=mapmex:windowVariance:notRealDouble windowVariance(rand(3), single(3))
%!error id=mapmex:windowVariance:notRealDouble windowVariance(rand(3), 3 + 1i)
%!error id=mapmex:windowVariance:notRealDouble windowVariance(rand(3), sparse(3))
%!error id=mapmex:windowVariance:notRealDouble windowVariance(rand(3), '3')
%!error id=mapmex:windowVariance:emptyParameter windowVariance(rand(3), [])
%!error id=mapmex:windowVariance:emptyParameter windowVariance(rand(3), zeros(1, 0))

%!test  # after every refusal Octave goes on and the module still works
%! for bad = {{}, {rand(3)}, {single(1), 3}, {rand(3), []}, {sparse(1), 1}, {rand(3), {3}}}
%!   try
%!     windowVariance(bad{1}{:});
%!   catch
%!   end
%! end
%! assert(windowVariance([1 3 5], 3), [1, 8/3, 1]);

%!test  # the help text: H1 line, "See also", and its example prints what it shows
%! help_example("windowVariance");

%!test  # an image with pages is refused; the loop the message shows takes each page
%! A = reshape(mod((1:7 * 6 * 3) * 0.37, 1), 7, 6, 3);
%! try
%!   windowVariance(A, 3);
%!   error('the call was not refused');
%! catch err
%!   assert(err.identifier, 'mapmex:windowVariance:notMatrix');
%!   assert(! isempty(strfind(err.message, 'input 1 (image) is 7x6x3; pass one page at a time: for p = 1:size(A, 3), V(:, :, p) = windowVariance(A(:, :, p), w); end')));
%! end
%! w = 3;
%! for p = 1:size(A, 3), V(:, :, p) = windowVariance(A(:, :, p), w); end
%! assert(size(V), [7 6 3]);
%! assert_same_bits(V(:, :, 3), windowVariance(A(:, :, 3), 3));

%!error id=mapmex:windowVariance:notMatrix windowVariance(zeros(3, 3, 2), 3)
%!error id=mapmex:windowVariance:notMatrix windowVariance(zeros(1, 1, 2), 3)
%!error id=mapmex:windowVariance:notMatrix windowVariance(zeros(3, 3, 2), [])
%!error id=mapmex:windowVariance:outputNotSupported [V, W] = windowVariance(zeros(3), 3)

%!test  # inputs past the second
%! A = reshape(mod((1:42) * 37, 101), 6, 7);
%! r = assert_warns(@() windowVariance(A, 3, 'symmetric'), 1, 'mapmex:windowVariance:extraInputs', 'takes 2 inputs, as in V = windowVariance(A, w); input 3 was ignored');
%! assert_same_bits(r{1}, windowVariance(A, 3));

%!test  # as the help says: w = 2 gives the 3-by-3 window; flat windows can give tiny negatives
%! A = magic(6);
%! assert_same_bits(windowVariance(A, 2), windowVariance(A, 3));
%! assert_same_bits(windowVariance(A, 2)(3, 3), var(A(2:4, 2:4)(:), 1));
%! V = windowVariance(0.7 * ones(5), 3);
%! assert(min(V(:)) < 0 && min(V(:)) > -1e-15);
%! assert(isreal(sqrt(max(V, 0))));
