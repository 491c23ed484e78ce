% gridReshape, called as a user calls it.

%!test  # size [2.7, 3.2] gives 2x3 from the first six elements
%! G = gridReshape(1:10, [2.7, 3.2]);
%! assert(G, [1 3 5; 2 4 6]);

%!test  # a 2x3 source is read in its own column-major order
%! G = gridReshape([1 3 5; 2 4 6], [3 2]);
%! assert(G, [1 4; 2 5; 3 6]);

%!test  # empty shapes keep their shape and read nothing
%! assert(size(gridReshape([], [0 5])), [0 5]);
%! assert(size(gridReshape([], [4 0])), [4 0]);
%! assert(size(gridReshape(rand(3), [0 0])), [0 0]);
%! assert(size(gridReshape([], [-0.5 3])), [0 3]);

%!test  # only the first two size elements count, in a row or a column
%! assert(gridReshape(1:16, [2 2 99 -1]), [1 3; 2 4]);
%! assert(gridReshape(1:6, [1; 6]), 1:6);

%!test  # NaN payloads, -0 and infinities arrive bit for bit; the source is only read
%! warning('off', 'mapmex:gridReshape:extraInputs', 'local');  % called so on purpose
%! s = [typecast(uint64(0x7FF80000000BEEF), 'double'), -0, Inf, -Inf, 5e-324, 7];
%! s0 = s;
%! G = gridReshape(s, [3 2], 'ignored');
%! assert(typecast(G(:), 'uint64'), typecast(s(:), 'uint64'));
%! assert(typecast(s, 'uint64'), typecast(s0, 'uint64'));

%!test  # help shows the H1 line
%! text = evalc('help gridReshape');
%! assert(! isempty(strfind(text, 'Lay the leading elements of an array out as an M-by-N matrix')));

%!error id=mapmex:gridReshape:notEnoughInputs gridReshape()
%!error id=mapmex:gridReshape:notEnoughInputs gridReshape(1:6)
%!error id=mapmex:gridReshape:notRealDouble gridReshape(single(1:6), [2 3])
%!error id=mapmex:gridReshape:notRealDouble gridReshape(1:6, int32([2 3]))
%!error id=mapmex:gridReshape:notRealDouble gridReshape(complex(1:6, 1), [2 3])
%!error id=mapmex:gridReshape:notRealDouble gridReshape(1:6, sparse([2 3]))
%!error id=mapmex:gridReshape:notRealDouble gridReshape('abcdef', [2 3])
%!error id=mapmex:gridReshape:tooFewElements gridReshape(1:6, 6)
%!error id=mapmex:gridReshape:emptyParameter gridReshape(1:6, [])
%!error <input 2 \(size\) is empty; expected two elements, \[M, N\]> gridReshape([], [])
%!error id=mapmex:gridReshape:tooFewElements gridReshape(1:6, [7 1])
%!error id=mapmex:gridReshape:tooFewElements gridReshape([], [1 1])
%!error id=mapmex:gridReshape:badSize gridReshape(1:6, [-1 3])
%!error id=mapmex:gridReshape:badSize gridReshape(1:6, [2 -2.5])
%!error id=mapmex:gridReshape:badSize gridReshape(1:6, [NaN 3])
%!error id=mapmex:gridReshape:badSize gridReshape(1:6, [2 Inf])
%!error id=mapmex:gridReshape:badSize gridReshape(1:6, [-Inf 0])
%!error id=mapmex:gridReshape:tooLarge gridReshape(1:6, [2^31 0])
%!error id=mapmex:gridReshape:tooLarge gridReshape(1:6, [65536 32768])
%!error id=mapmex:gridReshape:tooLarge gridReshape(1:6, [46341 46341])

%!test  # after every refusal Octave goes on and the module still works
%! for bad = {{}, {single(1), [1 1]}, {1:6, 6}, {1:6, [NaN 1]}, {1:6, [2^31 1]}, {1:6, [7 1]}}
%!   try
%!     gridReshape(bad{1}{:});
%!   catch
%!   end
%! end
%! assert(gridReshape(1:6, [2 3]), [1 3 5; 2 4 6]);

%!test  # the help text: H1 line, "See also", and its example prints what it shows
%! help_example("gridReshape");

%!error id=mapmex:gridReshape:outputNotSupported [G, H] = gridReshape(1:6, [2 3])
%!error id=mapmex:gridReshape:outputNotSupported [G, H] = gridReshape()

%!test  # a source with pages is its elements in order
%! assert(gridReshape(reshape(1:12, 2, 3, 2), [3 4]), reshape(1:12, 3, 4));

%!test  # a side of 2147483647.5 truncates to 2147483647 and is accepted; 2^31 is refused
%! assert(size(gridReshape(zeros(1, 0), [0, 2147483647.5])), [0 2147483647]);
%! assert(size(gridReshape([], [2147483647.5, 0])), [2147483647 0]);
%! assert(size(gridReshape([], [0, 2147483647.9999998])), [0 2147483647]);
%! assert_refused(@() gridReshape([], [0, 2^31]), 'mapmex:gridReshape:tooLarge', 'input 2 (size) element 2 (columns N) is 2147483648; expected a count below 2147483648');
%! assert_refused(@() gridReshape([], [2^31 + 0.5, 0]), 'mapmex:gridReshape:tooLarge', 'input 2 (size) element 1 (rows M) is 2147483648.5; expected a count below 2147483648');
%! assert_refused(@() gridReshape(1:6, [2, 2^30]), 'mapmex:gridReshape:tooLarge', 'asks for 2-by-1073741824, 2147483648 elements; at most 2147483647 are supported');
%! if (nthargout(2, @computer) > 2^32)  # where 2^31 - 1 doubles can be addressed
%!   assert_refused(@() gridReshape(1:6, [1, 2147483647.5]), 'mapmex:gridReshape:tooFewElements', 'input 1 (source) has 6 elements; a 1-by-2147483647 result needs 2147483647');
%! end

%!test  # a size with no count is written NaN, Inf or -Inf on every platform
%! cases = {NaN, 'NaN'; -NaN, 'NaN'; Inf, 'Inf'; -Inf, '-Inf'; -2.5, '-2.5'};
%! for i = 1:rows(cases)
%!   [value, text] = cases{i, :};
%!   assert_refused(@() gridReshape(1:6, [value 1]), 'mapmex:gridReshape:badSize', ['input 2 (size) element 1 (rows M) is ' text '; expected a finite count, not negative']);
%!   assert_refused(@() gridReshape(1:6, [1 value]), 'mapmex:gridReshape:badSize', ['input 2 (size) element 2 (columns N) is ' text '; expected a finite count, not negative']);
%! end

%!test  # inputs past the second
%! r = assert_warns(@() gridReshape(1:6, [2 3], 1), 1, 'mapmex:gridReshape:extraInputs', 'takes 2 inputs, as in G = gridReshape(source, [M, N]); input 3 was ignored');
%! assert_same_bits(r{1}, [1 3 5; 2 4 6]);
