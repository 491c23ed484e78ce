% peakStats, called as a user calls it.

%!function [m, n, s] = reference_peaks(A, t)
%!  % The rule as written: rows outer, columns inner, interior only, the five
%!  % non-strict tests; the mean tests the sum.
%!  [M, N] = size(A);
%!  n = 0; s = 0;
%!  for r = 2:M-1
%!    for c = 2:N-1
%!      v = A(r, c);
%!      if v >= t && v >= A(r, c-1) && v >= A(r, c+1) && v >= A(r+1, c) && v >= A(r-1, c)
%!        s = s + v; n = n + 1;
%!      end
%!    end
%!  end
%!  m = 0;
%!  if s > 0
%!    m = s / n;
%!  end
%!endfunction

%!function idx = reference_places(A, t)
%!  % The peaks' linear indices, found by the rule as written: rows outer,
%!  % columns inner, interior only, the five non-strict tests.
%!  [M, N] = size(A);
%!  idx = zeros(0, 1);
%!  for r = 2:M-1
%!    for c = 2:N-1
%!      v = A(r, c);
%!      if v >= t && v >= A(r, c-1) && v >= A(r, c+1) && v >= A(r+1, c) && v >= A(r-1, c)
%!        idx(end + 1, 1) = sub2ind([M, N], r, c);
%!      end
%!    end
%!  end
%!endfunction

%!function assert_places(A, t)
%!  % idx as the plain search finds it, and s the values at idx added one at
%!  % a time in that order, bit for bit; the first three outputs as without idx.
%!  [m, n, s, idx] = peakStats(A, t);
%!  expected = reference_places(A, t);
%!  assert(size(idx), size(expected));
%!  assert(idx, expected);
%!  total = 0;
%!  for i = 1:numel(idx)
%!    total = total + A(idx(i));
%!  end
%!  assert(typecast(s, 'uint64'), typecast(total, 'uint64'));
%!  [m3, n3, s3] = peakStats(A, t);
%!  assert(typecast([m, n, s], 'uint64'), typecast([m3, n3, s3], 'uint64'));
%!  assert(n, numel(idx));
%!endfunction

%!function assert_stats(A, t, expected)
%!  [m, n, s] = peakStats(A, t);
%!  assert(typecast([m, n, s], 'uint64'), typecast(expected, 'uint64'));
%!endfunction

%!test  # the 3x3 example: the threshold test is non-strict
%! A = ones(3); A(2, 2) = 5;
%! assert_stats(A, 2, [5 1 5]);
%! assert_stats(A, 5, [5 1 5]);
%! assert_stats(A, 5.5, [0 0 0]);

%!test  # ties count; the mean tests the sum, so negative peaks give mean 0
%! assert_stats(2 * ones(4, 5), 1, [2 6 12]);
%! assert_stats(-2 * ones(4, 5), -3, [0 6 -12]);

%!test  # the sum is taken row by row
%! A = -3e16 * ones(5);
%! A(2, 2) = 1e16; A(2, 4) = 1; A(4, 2) = -1e16 + 4;
%! assert_stats(A, -2e16, [4/3, 3, 4]);

%!test  # border values are never peaks; an edge value stops its interior neighbour
%! A = ones(4); A([1 4], [1 4]) = 100;
%! assert_stats(A, 0, [1 4 4]);
%! A(1, 2) = 100;
%! assert_stats(A, 0, [1 3 3]);

%!test  # diagonal neighbours play no part
%! A = 9 * ones(3); A(2, 2) = 5; A([1 3], 2) = 4; A(2, [1 3]) = 4;
%! assert_stats(A, 0, [5 1 5]);

%!test  # NaN is never a peak and stops its edge neighbours, also from the border
%! A = ones(5, 6); A(3, 3) = NaN; A(1, 5) = NaN;
%! assert_stats(A, 0.5, [1 6 6]);
%! assert_stats(2 * ones(4, 5), NaN, [0 0 0]);

%!test  # maps with no interior give zeros
%! for A = {[], zeros(0, 5), ones(2, 9), ones(9, 2), ones(1, 9), 5}
%!   assert_stats(A{1}, 0, [0 0 0]);
%! end

%!test  # matches the rule on random maps with many ties
%! for shape = {[3 3], [3 17], [17 3], [10 12]}
%!   A = floor(rand(shape{1}) * 8 - 4) * 0.75;
%!   for t = [-10 -1.5 0 1.5 10]
%!     [m, n, s] = reference_peaks(A, t);
%!     assert_stats(A, t, [m, n, s]);
%!   end
%! end

%!test  # one, two or three outputs; the first threshold element only; A is only read
%! warning('off', 'mapmex:peakStats:extraInputs', 'local');  % called so on purpose
%! A = zeros(3, 4); A(2, 2) = 2; A(2, 3) = 4; A0 = A;
%! m = peakStats(A, [3 -100; -100 -100], 'ignored');
%! assert(m, 4);
%! [m, n] = peakStats(A, 3);
%! assert([m, n], [4 1]);
%! [m, n, s] = peakStats(A, 3);
%! assert([m, n, s], [4 1 4]);
%! peakStats(A, 3);
%! assert(ans, 4);
%! assert(A, A0);

%!test  # the fourth output: the peaks' places, in the order of the sum
%! A = ones(3); A(2, 2) = 5;
%! [m, n, s, idx] = peakStats(A, 2);
%! assert(idx, 5);
%! [m, n, s, idx] = peakStats(2 * ones(4, 5), 1);
%! assert(idx, [6; 10; 14; 7; 11; 15]);  # row by row
%! A = -3e16 * ones(5);
%! A(2, 2) = 1e16; A(2, 4) = 1; A(4, 2) = -1e16 + 4;
%! [m, n, s, idx] = peakStats(A, -2e16);
%! assert(idx, [7; 17; 9]);
%! assert(s, 4);

%!test  # places on edge maps: plateaus, NaN, borders, tiny maps
%! A = ones(5, 6); A(3, 3) = NaN; A(1, 5) = NaN;
%! assert_places(A, 0.5);
%! A = ones(4); A([1 4], [1 4]) = 100; A(1, 2) = 100;
%! assert_places(A, 0);
%! assert_places(2 * ones(6, 7), 2);
%! assert_places(2 * ones(6, 7), NaN);
%! for B = {[], zeros(0, 5), ones(2, 9), ones(9, 2), ones(1, 9), 5, ones(3)}
%!   assert_places(B{1}, 0);
%!   [m, n, s, idx] = peakStats(B{1}, 0);
%!   assert(size(idx, 2), 1);
%! end

%!test  # places on random maps with many ties and values of every size
%! for shape = {[3 3], [3 17], [17 3], [19 33], [40 41]}
%!   A = floor(rand(shape{1}) * 8 - 4) .* 10 .^ floor(rand(shape{1}) * 30 - 10);
%!   A(rand(shape{1}) < 0.02) = NaN;
%!   for t = [-Inf -1.5 0 1.5]
%!     assert_places(A, t);
%!   end
%! end

%!test  # help shows the H1 line
%! text = evalc('help peakStats');
%! assert(! isempty(strfind(text, 'Mean, count and sum of a map''s interior local maxima')));

%!error id=mapmex:peakStats:notEnoughInputs peakStats()
%!error id=mapmex:peakStats:notEnoughInputs peakStats(rand(3))
%!error id=mapmex:peakStats:notEnoughInputs [m, n, s] = peakStats(rand(3))
%!error id=mapmex:peakStats:notRealDouble peakStats(single(rand(3)), 0)
%!error id=mapmex:peakStats:notRealDouble peakStats(uint8(ones(3)), 0)
%!error id=mapmex:peakStats:notRealDouble peakStats(true(3), 0)
%!error id=mapmex:peakStats:notRealDouble peakStats('abc', 0)
%!error id=mapmex:peakStats:notRealDouble peakStats(struct('a', 1), 0)
%!error id=mapmex:peakStats:notRealDouble peakStats(complex(rand(3), 1), 0)
%!error id=mapmex:peakStats:notRealDouble peakStats(sparse(rand(3)), 0)
%!error id=mapmex:peakStats:notRealDouble peakStats(rand(3), single(0))
%!error id=mapmex:peakStats:notRealDouble peakStats(rand(3), 1i)
%!error id=mapmex:peakStats:notRealDouble peakStats(rand(3), {0})
%!error id=mapmex:peakStats:emptyParameter peakStats(rand(3), [])
%!error id=mapmex:peakStats:emptyParameter [m, n, s] = peakStats(rand(3), zeros(0, 3))

%!test  # after every refusal Octave goes on and the module still works
%! for bad = {{}, {rand(3)}, {single(1), 0}, {rand(3), []}, {sparse(1), 0}, {rand(3), {0}}}
%!   try
%!     [m, n, s] = peakStats(bad{1}{:});
%!   catch
%!   end
%! end
%! A = ones(3); A(2, 2) = 5;
%! [m, n, s] = peakStats(A, 2);
%! assert([m, n, s], [5 1 5]);

%!test  # the help text: H1 line, "See also", and its example prints what it shows
%! help_example("peakStats");

%!test  # a map with pages is refused; the loop the message shows takes each page
%! A = ones(3, 3, 2); A(2, 2, 1) = 5; A(2, 2, 2) = 7;
%! try
%!   peakStats(A, 2);
%!   error('the call was not refused');
%! catch err
%!   assert(err.identifier, 'mapmex:peakStats:notMatrix');
%!   assert(! isempty(strfind(err.message, 'input 1 (map) is 3x3x2; pass one page at a time: for p = 1:size(A, 3), [m(p), n(p), s(p)] = peakStats(A(:, :, p), t); end')));
%! end
%! t = 2;
%! for p = 1:size(A, 3), [m(p), n(p), s(p)] = peakStats(A(:, :, p), t); end
%! assert([m; n; s], [5 7; 1 1; 5 7]);

%!error id=mapmex:peakStats:notMatrix peakStats(zeros(3, 3, 2), 0)
%!error id=mapmex:peakStats:notMatrix [m, n, s] = peakStats(zeros(5, 5, 1, 2), 0)
%!error id=mapmex:peakStats:outputNotSupported [a, b, c, d, e] = peakStats(zeros(3), 0)
%!error id=mapmex:peakStats:outputNotSupported [a, b, c, d, e] = peakStats()

%!test  # inputs past the second: peakStats(A, 0, 8) has no neighbourhood
%! A = magic(6);
%! r = assert_warns(@() peakStats(A, 0, 8), 3, 'mapmex:peakStats:extraInputs', 'takes 2 inputs, as in [mean, count, sum] = peakStats(A, t); input 3 was ignored');
%! [m, n, s] = peakStats(A, 0);
%! assert_same_bits([r{:}], [m, n, s]);

%!test  # as the help says: a plateau's elements each count; a sum of 0 or below gives mean 0
%! [m, n, s] = peakStats([0 0 0 0; 0 2 2 0; 0 0 0 0], 1);
%! assert_same_bits([m, n, s], [2, 2, 4]);
%! A = -ones(3); A(2, 2) = -0.5;
%! [m, n, s] = peakStats(A, -1);
%! assert_same_bits([m, n, s], [0, 1, -0.5]);
