% sumToOne, called as a user calls it.

%!function S = scaledByRule(A)
%!  % Each column summed from 0 in row order, then every element divided by it.
%!  S = A;
%!  for c = 1:columns(A)
%!    s = 0;
%!    for r = 1:rows(A)
%!      s = s + A(r, c);
%!    end
%!    for r = 1:rows(A)
%!      S(r, c) = A(r, c) / s;
%!    end
%!  end
%!endfunction

%!test  # worked columns
%! A = [1 2 -1 1 0; 3 -1 -3 -1 0] * 1;
%! sumToOne(A);
%! assert_same_bits(A, [0.25 2 0.25 Inf NaN; 0.75 -1 0.75 -Inf NaN]);

%!test  # a NaN spoils its column; an Inf turns the finite elements into signed zeros
%! A = [1 3; NaN Inf; 2 -2; 0 0];
%! sumToOne(A);
%! assert_same_bits(A, [NaN 0; NaN NaN; NaN -0; NaN 0]);

%!test  # the sum runs in row order: (0.1 + 0.2) + 0.3 is not 0.6
%! A = [0.1 1; 0.2 1e16; 0.3 1; 0 -1e16];
%! s = ((0 + 0.1) + 0.2) + 0.3;
%! assert(s != 0.6);
%! sumToOne(A);
%! assert_same_bits(A, [0.1/s Inf; 0.2/s Inf; 0.3/s Inf; 0 -Inf]);

%!test  # random matrices follow the rule, a true division for every element
%! for shape = {[1 1], [7 1], [3 4], [64 33]}
%!   A = rand(shape{1}) * 1000;
%!   expected = scaledByRule(A);
%!   sumToOne(A);
%!   assert_same_bits(A, expected);
%! end
%! x = (1:50) * 0.0625;
%! A = [x; 3 - x];
%! sumToOne(A);
%! assert_same_bits(A, [x / 3; (3 - x) / 3]);
%! assert(any(x / 3 != x * (1 / 3)));

%!test  # a single row: finite non-zero elements become 1, zeros and infinities NaN
%! A = [2 -3 0 Inf -Inf NaN 1e-320 -0 1e308];
%! sumToOne(A);
%! assert_same_bits(A, [1 1 NaN NaN NaN NaN 1 NaN 1]);

%!test  # empty matrices are accepted and stay as they are
%! for shape = {[0 0], [0 3], [3 0]}
%!   A = zeros(shape{1});
%!   sumToOne(A);
%!   assert(size(A), shape{1});
%! end

%!test  # in place: B = A shares A's data, and sumToOne(A) changes B too
%! A = rand(3);
%! B = A;
%! expected = scaledByRule(A);
%! sumToOne(A);
%! assert_same_bits(A, expected);
%! assert_same_bits(B, expected);
%! A = magic(3); B = A;   % the help's example
%! sumToOne(A);
%! assert_same_bits(A, magic(3) / 15);
%! assert_same_bits(B, magic(3) / 15);

%!test  # a caller's variable passed on through a function changes too
%! A = [1 2; 3 2] * 1;
%! rescale = @(M) sumToOne(M);
%! rescale(A);
%! assert(A, [0.25 0.5; 0.75 0.5]);

%!test  # in Octave a range holds no data of its own and is not changed
%! A = 1:4;
%! sumToOne(A);
%! assert(A, [1 2 3 4]);

%!test  # every refused call leaves the matrix unchanged
%! A = [1 2; 3 2] * 1;
%! try
%!   [B, C] = sumToOne(A);
%!   error('the call with two outputs was not refused');
%! catch err
%!   assert(err.identifier, 'mapmex:sumToOne:outputNotSupported');
%!   assert(! isempty(strfind(err.message, 'returns at most 1 output')));
%! end
%! assert(A, [1 2; 3 2]);
%! S = single(A);
%! try
%!   sumToOne(S);
%!   error('a single matrix was not refused');
%! catch err
%!   assert(err.identifier, 'mapmex:sumToOne:notRealDouble');
%! end
%! assert(S, single([1 2; 3 2]));

%!test  # help shows the H1 line, leads with the value form and says the statement changes the matrix in place
%! text = evalc('help sumToOne');
%! assert(! isempty(strfind(text, 'Divide every column of a matrix by its sum, in a copy or in place')));
%! assert(! isempty(strfind(text, 'B = sumToOne(A) returns A with')));
%! assert(! isempty(strfind(text, 'returns nothing and writes the same bits')));

%!error id=mapmex:sumToOne:outputNotSupported [x, y] = sumToOne([1; 3]);
%!error id=mapmex:sumToOne:outputNotSupported [x, y, z] = sumToOne();

%!test  # one output: a scaled copy with A's dimensions, the in-place bits; A and its sharers stay
%! for shape = {[5 4], [1 6], [6 1], [3 2 4], [2 3 1 2], [0 3], [3 0], [2 0 3]}
%!   A = reshape(mod((1:prod(shape{1})) * 2.7, 5) - 1.5, shape{1});
%!   if numel(A) > 3
%!     A(2) = NaN; A(3) = -0;
%!   end
%!   A0 = reshape(typecast(typecast(A(:), 'uint64'), 'double'), size(A));  % same bits, data of its own
%!   S = A;                           % shares A's data
%!   B = sumToOne(A);
%!   assert(size(B), size(A));
%!   assert_same_bits(A, A0);
%!   assert_same_bits(S, A0);
%!   sumToOne(A);                     % in place: A and S change
%!   assert_same_bits(B, A);
%!   assert_same_bits(S, A);
%! end

%!test  # one output from a column slice leaves the matrix it came from
%! M = [1 2; 3 2];
%! col = M(:, 2);
%! c = sumToOne(col);
%! assert(c, [0.5; 0.5]);
%! assert(M, [1 2; 3 2]);
%! sumToOne(col);                     % in place: the slice shares M's data
%! assert(M, [1 0.5; 3 0.5]);

%!test  # in place, struct fields, cell contents and globals change; eye(3) does not
%! s.f = [2 6; 2 2];
%! sumToOne(s.f);
%! assert(s.f, [0.5 0.75; 0.5 0.25]);
%! c = {[2 6; 2 2]};
%! sumToOne(c{1});
%! assert(c{1}, [0.5 0.75; 0.5 0.25]);
%! E = eye(3);                        % a diagonal matrix holds no full data
%! sumToOne(E);
%! assert(full(E), eye(3));
%! assert(sumToOne(E), eye(3));
%! global mapmex_sumToOne_global
%! mapmex_sumToOne_global = [2 6; 2 2];
%! sumToOne(mapmex_sumToOne_global);
%! g = mapmex_sumToOne_global;
%! clear -global mapmex_sumToOne_global
%! assert(g, [0.5 0.75; 0.5 0.25]);

%!test  # in place, a matrix literal in a script changes for the script's next run
%! d = tempname();
%! mkdir(d);
%! f = fopen(fullfile(d, 'mapmex_literal_script.m'), 'w');
%! fprintf(f, 'A = [2 6; 2 2]; before = A(1, 2); sumToOne(A);\n');
%! fclose(f);
%! addpath(d);
%! unwind_protect
%!   mapmex_literal_script;
%!   first = before;
%!   mapmex_literal_script;
%!   second = before;
%!   B = [2 6; 2 2];
%! unwind_protect_cleanup
%!   rmpath(d);
%!   delete(fullfile(d, 'mapmex_literal_script.m'));
%!   rmdir(d);
%! end_unwind_protect
%! assert([first, second], [6, 0.75]);
%! assert(B, [2 6; 2 2]);             % a literal of the test itself, not the script's
%!error id=mapmex:sumToOne:notEnoughInputs sumToOne()
%!error id=mapmex:sumToOne:notRealDouble sumToOne(single([1; 3]))
%!error id=mapmex:sumToOne:notRealDouble sumToOne(int32([1; 3]))
%!error id=mapmex:sumToOne:notRealDouble sumToOne(true(2))
%!error id=mapmex:sumToOne:notRealDouble sumToOne('ab')
%!error id=mapmex:sumToOne:notRealDouble sumToOne({[1; 3]})
%!error id=mapmex:sumToOne:notRealDouble sumToOne(struct('a', 1))
%!error id=mapmex:sumToOne:notRealDouble sumToOne(complex([1; 3], 1))
%!error id=mapmex:sumToOne:notRealDouble sumToOne(sparse([1; 3]))

%!test  # after every refusal Octave goes on and the module still works
%! for bad = {{}, {single(1)}, {sparse(1)}, {{1}}}
%!   try
%!     sumToOne(bad{1}{:});
%!   catch
%!   end
%! end
%! A = [1; 3] * 1;
%! sumToOne(A);
%! assert(A, [0.25; 0.75]);

%!test  # the help text: H1 line, "See also", and its example prints what it shows
%! help_example("sumToOne");

%!test  # inputs past the first: sumToOne(A, 2) has no dimension
%! A = [1 2; 3 4];
%! r = assert_warns(@() sumToOne(A, 2), 1, 'mapmex:sumToOne:extraInputs', 'takes 1 input, as in B = sumToOne(A); input 2 was ignored');
%! assert_same_bits(r{1}, sumToOne(A));
%! assert_same_bits(A, [1 2; 3 4]);
