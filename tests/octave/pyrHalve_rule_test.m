% pyrHalve against the arithmetic its help text gives, written as plain
% vectorised Octave: pairs of equal weight added in single precision, the
% weighted terms added in double in the order shown, the border divisors 26
% and 31, each pass rounded to single, the x pass first.

%!function y = halveLines(x)
%!  % Every column of the single matrix x is one line of n >= 11 samples.
%!  n = rows(x);
%!  h = floor(n / 2);
%!  d = @double;
%!  y = zeros(h, columns(x), 'single');
%!  y(1, :) = single((10 * d(x(1, :) + x(2, :)) + 5 * d(x(3, :)) + d(x(4, :))) / 26);
%!  k = (2:h - 1)';
%!  y(k, :) = single((5 * d(x(2*k - 2, :) + x(2*k + 1, :)) + 10 * d(x(2*k - 1, :) + x(2*k, :)) ...
%!                    + d(x(2*k - 3, :) + x(2*k + 2, :))) / 32);
%!  if mod(n, 2) == 1
%!    y(h, :) = single((5 * d(x(n - 3, :) + x(n, :)) + 10 * d(x(n - 2, :) + x(n - 1, :)) + d(x(n - 4, :))) / 31);
%!  else
%!    y(h, :) = single((d(x(n - 3, :)) + 5 * d(x(n - 2, :)) + 10 * d(x(n - 1, :) + x(n, :))) / 26);
%!  end
%!endfunction

%!function B = halvedByRule(A)
%!  % Under 11 rows or columns: A itself. Otherwise along each row first
%!  % (the columns halved), then down each column of that single result.
%!  if min(size(A)) < 11
%!    B = A;
%!  else
%!    B = double(halveLines(halveLines(single(A).').'));
%!  end
%!endfunction

%!function A = roughImage(M, N, seed)
%!  % Values over sixty binary orders of magnitude, both signs, so that the
%!  % single pair sums, the order of the double additions and the final
%!  % rounding all show; a few zeros, negative zeros and values that single
%!  % precision cannot hold (subnormal there, or past its range).
%!  randn('state', seed);
%!  rand('state', seed);
%!  A = randn(M, N) .* 2 .^ round(60 * rand(M, N) - 30);
%!  spots = rand(M, N);
%!  A(spots < 0.02) = 0;
%!  A(spots > 0.98) = -0;
%!  A(abs(spots - 0.5) < 0.005) = 3e-42;
%!  A(abs(spots - 0.3) < 0.002) = 1e39;
%!endfunction

%!function A = nearIntegers(M, N, seed)
%!  % Integers near 2^24 and small fractions beside them: single pair sums
%!  % round, and a pair formed in double would not.
%!  rand('state', seed);
%!  A = 2^24 + round(8 * rand(M, N)) + (rand(M, N) < 0.5) .* rand(M, N);
%!endfunction

%!test  # random images of every parity of rows and columns, bit for bit
%! shapes = [11 11; 11 12; 12 11; 12 12; 13 14; 14 13; 37 40; 64 65; 101 11; 11 101];
%! for i = 1:rows(shapes)
%!   for make = {@roughImage, @nearIntegers}
%!     A = make{1}(shapes(i, 1), shapes(i, 2), i);
%!     B = pyrHalve(A);
%!     assert(size(B), floor(shapes(i, :) / 2));
%!     assert_same_bits(B, halvedByRule(A));
%!   end
%! end

%!test  # the double terms in the order written: 10-pair term at a single tie
%! % Output 2 of each row weighs x(1), x(2), x(3) by 1, 5, 10 (the others are
%! % 0). 10*x(3) lies exactly midway between two singles, and rounds down
%! % to the even one; 5*x(2) and x(1) are each under half a double step of
%! % it, so adding them to it one at a time leaves it on the tie, while
%! % adding them to each other first would lift it above and round up.
%! % Every row is the same, so the y pass keeps the x pass's values.
%! for bits = uint32([0x3fa0a61a, 0x3fb607ea, 0x3fd236b4])
%!   x3 = typecast(bits, 'single');
%!   u = eps(10 * double(x3));
%!   row = zeros(1, 12);
%!   row(1:3) = [double(single(0.3 * u)), double(single(0.3 * u / 5)), double(x3)];
%!   A = repmat(row, 12, 1);
%!   B = pyrHalve(A);
%!   assert_same_bits(B, halvedByRule(A));
%!   smallFirst = double(single(((5 * row(2) + row(1)) + 10 * row(3)) / 32));
%!   assert(B(:, 2) != smallFirst);
%! end

%!test  # infinities and NaN reach the outputs the rule gives them to
%! A = roughImage(23, 30, 99);
%! A([5 40 300 411]) = [Inf, -Inf, NaN, Inf];
%! A(end, end) = -Inf;
%! assert_same_bits(pyrHalve(A), halvedByRule(A));

%!test  # pair sums past the single range overflow, as single sums do
%! A = 3e38 * ones(12, 13);
%! A(2:2:end, :) = -3e38;
%! A(:, 5) = 2e38;
%! assert_same_bits(pyrHalve(A), halvedByRule(A));

%!test  # under 11 rows or columns: the image itself, every bit kept
%! for shape = {[10 10], [10 40], [40 10], [1 11], [3 7]}
%!   A = roughImage(shape{1}(1), shape{1}(2), 7);
%!   A(1) = typecast(uint64(0x7FF80000000BEEF), 'double');
%!   B = pyrHalve(A);
%!   assert(size(B), size(A));
%!   assert(typecast(B(:), 'uint64'), typecast(halvedByRule(A)(:), 'uint64'));
%! end
