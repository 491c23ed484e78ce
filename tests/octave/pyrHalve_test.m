% pyrHalve, called as a user calls it.

%!shared ramp
%! ramp = repmat(0:10, 11, 1);   % every row is the line 0, 1, ..., 10

%!test  # rows of a ramp give the worked example; columns are constant
%! B = pyrHalve(ramp);
%! assert(size(B), [5 5]);
%! expected = double(single([23/26, 2.5, 4.5, 6.5, 261/31]));
%! assert(B, repmat(expected, 5, 1));

%!test  # 12-sample lines end with divisor 26
%! B = pyrHalve(repmat((0:11)', 1, 12));
%! expected = double(single([23/26; 2.5; 4.5; 6.5; 8.5; 263/26]));
%! assert(B, repmat(expected, 1, 6));

%!test  # impulse: the separable weights exactly
%! A = zeros(12); A(5, 5) = 1;
%! w = [0, 5, 10, 1, 0, 0] / 32;
%! assert(pyrHalve(A), w' * w);
%! assert(pyrHalve(A)(2:4, 2:4) * 1024, [25 50 5; 50 100 10; 5 10 1]);

%!test  # output sizes
%! assert(size(pyrHalve(rand(11, 12))), [5 6]);
%! assert(size(pyrHalve(rand(13, 11))), [6 5]);
%! assert(size(pyrHalve(rand(100, 51))), [50 25]);

%!test  # small images pass through bit for bit, NaN payload and -0 included
%! for shape = {[10 1000], [1000 10], [1 1], [0 0], [10 10]}
%!   A = rand(shape{1});
%!   if numel(A) >= 2
%!     A(1) = typecast(uint64(0x7FF80000000BEEF), 'double');
%!     A(2) = -0;
%!   end
%!   B = pyrHalve(A);
%!   assert(size(B), size(A));
%!   assert(typecast(B(:), 'uint64'), typecast(A(:), 'uint64'));
%! end

%!test  # a constant image stays constant, in single precision
%! assert(pyrHalve(0.1 * ones(15, 22)), double(single(0.1)) * ones(7, 11));

%!test  # a NaN spoils a 3x3 block of outputs
%! A = rand(20); A(10, 10) = NaN;
%! expected = false(10); expected(4:6, 4:6) = true;
%! assert(isnan(pyrHalve(A)), expected);

%!test  # the input is only read; extra inputs are ignored
%! warning('off', 'mapmex:pyrHalve:extraInputs', 'local');  % called so on purpose
%! A = rand(16); A0 = A;
%! B = pyrHalve(A, 'ignored', 3);
%! assert(A, A0);
%! assert(B, pyrHalve(A0));

%!test  # help shows the H1 line
%! text = evalc('help pyrHalve');
%! assert(! isempty(strfind(text, 'Next, coarser level of an image pyramid')));

%!error id=mapmex:pyrHalve:notEnoughInputs pyrHalve()
%!error id=mapmex:pyrHalve:notRealDouble pyrHalve(single(rand(12)))
%!error id=mapmex:pyrHalve:notRealDouble pyrHalve(int32(ones(12)))
%!error id=mapmex:pyrHalve:notRealDouble pyrHalve(true(12))
%!error id=mapmex:pyrHalve:notRealDouble pyrHalve('abcdefghijkl')
%!error id=mapmex:pyrHalve:notRealDouble pyrHalve({rand(12)})
%!error id=mapmex:pyrHalve:notRealDouble pyrHalve(struct('a', 1))
%!error id=mapmex:pyrHalve:notRealDouble pyrHalve(complex(rand(12), 1))
%!error id=mapmex:pyrHalve:notRealDouble pyrHalve(sparse(rand(12)))

%!test  # after every refusal Octave goes on and the module still works
%! for bad = {{}, {single(1)}, {sparse(1)}, {{1}}}
%!   try
%!     pyrHalve(bad{1}{:});
%!   catch
%!   end
%! end
%! assert(pyrHalve(ones(12)), ones(6));

%!test  # the help text: H1 line, "See also", and its example prints what it shows
%! help_example("pyrHalve");

%!test  # an image with pages is refused; the loop the message shows halves each page
%! A = reshape(mod((1:24 * 26 * 3) * 0.37, 1), 24, 26, 3);
%! try
%!   pyrHalve(A);
%!   error('the call was not refused');
%! catch err
%!   assert(err.identifier, 'mapmex:pyrHalve:notMatrix');
%!   assert(! isempty(strfind(err.message, 'input 1 (image) is 24x26x3; pass one page at a time: for p = 1:size(A, 3), B(:, :, p) = pyrHalve(A(:, :, p)); end')));
%! end
%! for p = 1:size(A, 3), B(:, :, p) = pyrHalve(A(:, :, p)); end
%! assert(size(B), [12 13 3]);
%! assert_same_bits(B(:, :, 2), pyrHalve(A(:, :, 2)));
%! assert_same_bits(pyrHalve(A(:, :, 1)), pyrHalve(reshape(A(:, :, 1), 24, 26, 1)));  % a trailing 1 is no page

%!error id=mapmex:pyrHalve:notMatrix pyrHalve(zeros(12, 12, 3))
%!error id=mapmex:pyrHalve:notMatrix pyrHalve(zeros(4, 5, 2))
%!error id=mapmex:pyrHalve:notMatrix pyrHalve(zeros(0, 5, 3))
%!error id=mapmex:pyrHalve:notMatrix pyrHalve(zeros(12, 12, 1, 2))
%!error id=mapmex:pyrHalve:outputNotSupported [B, C] = pyrHalve(zeros(12))
%!error id=mapmex:pyrHalve:outputNotSupported [B, C] = pyrHalve()

%!test  # inputs past the first: pyrHalve has no options
%! A = reshape(mod((1:300) * 37, 101), 15, 20);
%! r = assert_warns(@() pyrHalve(A, 'symmetric'), 1, 'mapmex:pyrHalve:extraInputs', 'takes 1 input, as in B = pyrHalve(A); input 2 was ignored');
%! assert_same_bits(r{1}, pyrHalve(A));

%!test  # as the help says: single precision inside, beyond its range Inf
%! B = pyrHalve(1e39 * (1 + rand(20)));
%! assert(all(isinf(B(:))) && all(B(:) > 0));
%! B = pyrHalve(rand(20));
%! assert_same_bits(double(single(B)), B);
