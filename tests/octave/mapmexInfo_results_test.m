% Large results, which Octave 7 to 10 make for the modules (mapmexInfo's
% results field): whole, bit for bit, with data of their own.

%!function assert_fresh(observed, expected, unwritten)
%!  % observed holds expected's bits, and the zeros made before the call
%!  % (unwritten) are zeros still: a result sharing its data would show there.
%!  assert_same_bits(observed, expected);
%!  assert(nnz(unwritten), 0);
%!endfunction

%!test  # every function's large result, against a reference worked by indexing or on a small input
%! M = 256;  N = 160;                      % 40960 elements, above 32768
%! A = rand(M, N);
%! unwritten = zeros(M, N);
%! assert_fresh(gridReshape(A(:), [M N]), reshape(A(:), M, N), unwritten);
%! stack = rand(M, N, 2);
%! page2 = stack(1:200, 1:100, 2);
%! assert_fresh(stackFlatten(stack, [M N; 200 100]), [reshape(stack(:, :, 1), [], 1); page2(:)], unwritten);
%! bins = randperm(M * N, 500)' - 1;
%! totals = zeros(M * N, 1);
%! values = rand(500, 1);
%! totals(bins + 1) = values;
%! assert_fresh(binSpread(values, [zeros(500, 1) ones(500, 1) bins], M * N), totals, unwritten);
%! % Far from the small input's last rows and columns, its window or filter
%! % reads what the large one reads.
%! V = windowVariance(A, 5);
%! assert_fresh(V(1:30, 1:30), windowVariance(A(1:40, 1:40), 5)(1:30, 1:30), unwritten);
%! assert_fresh(V(end-29:end, end-29:end), windowVariance(A(end-39:end, end-39:end), 5)(end-29:end, end-29:end), unwritten);
%! big = rand(2 * M, 2 * N);
%! assert_fresh(pyrHalve(big)(1:10, 1:10), pyrHalve(big(1:40, 1:40))(1:10, 1:10), unwritten);

%!test  # the value forms return a fresh copy with the input's shape; the input stays
%! % sumToOne copies and scales a matrix in blocks of about 32768 elements
%! % (8 columns or more, a multiple of 8): one block, several, a short last
%! % one, below and above the size Octave makes; an N-D array whole.
%! for shape = {[300 150], [1000 77], [3000 10], [5000 9], [4 20000], [200 100 3]}
%!   A = rand(shape{1}) + 0.5;
%!   kept = snapshot(A);
%!   B = sumToOne(A);
%!   C = A;
%!   C(1) = A(1);                          % data of its own, scaled in place
%!   sumToOne(C);
%!   assert_same_bits(B, C);
%!   assert(snapshot(A), kept);
%! end
%! n = 200;
%! v = rand(n, 1);  F = rand(n, n);  W = rand(n, n);
%! keptW = snapshot(W);
%! for rule = 1:3
%!   Wv = pairLinks(v, F, W, rule);
%!   Wi = W;
%!   Wi(1) = W(1);
%!   pairLinks(v, F, Wi, rule);
%!   assert_same_bits(Wv, Wi);
%!   assert(snapshot(W), keptW);
%! end

%!test  # large in-place calls still write through the data every sharer sees
%! A = rand(256, 160);
%! shared = A;
%! expected = A;
%! expected(1) = A(1);
%! sumToOne(expected);
%! sumToOne(A);
%! assert_same_bits(shared, expected);

%!test  # a zeros function of the user's, earlier on the path, is not the one called
%! folder = tempname();
%! mkdir(folder);
%! unwind_protect
%!   % It hands out one array kept in a global: writing into it would change it.
%!   fid = fopen(fullfile(folder, 'zeros.m'), 'w');
%!   fprintf(fid, 'function z = zeros(varargin)\n  global mapmexSharedZeros;\n  z = mapmexSharedZeros;\nend\n');
%!   fclose(fid);
%!   global mapmexSharedZeros;
%!   mapmexSharedZeros = builtin('zeros', 256, 160);
%!   A = rand(256, 160);
%!   warning('off', 'Octave:shadowed-function', 'local');
%!   addpath(folder);
%!   G = gridReshape(A, [256 160]);
%!   B = sumToOne(A);
%!   rmpath(folder);
%!   assert_same_bits(G, A);
%!   assert(nnz(mapmexSharedZeros), 0);
%!   C = A;
%!   C(1) = A(1);
%!   sumToOne(C);
%!   assert_same_bits(B, C);
%! unwind_protect_cleanup
%!   if any(strcmp(strsplit(path(), pathsep()), folder))
%!     rmpath(folder);
%!   end
%!   clear -global mapmexSharedZeros;
%!   confirm_recursive_rmdir(false, 'local');
%!   rmdir(folder, 's');
%! end_unwind_protect
