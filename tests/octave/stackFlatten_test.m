% stackFlatten, called as a user calls it.

%!test  # a 3x2x2 stack: slot 2's padding row (elements 8 and 11, from 0) is skipped
%! stack = reshape(0:11, 3, 2, 2);
%! v = stackFlatten(stack, [3 2; 2 2]);
%! assert(v, [0; 1; 2; 3; 4; 5; 6; 7; 9; 10]);

%!test  # one map filling its slot gives the stack in storage order
%! stack = rand(4, 3);
%! assert(stackFlatten(stack, [4 3]), stack(:));

%!test  # an empty map adds nothing and the next map still starts at its own slot
%! stack = reshape(0:11, 2, 2, 3);
%! assert(stackFlatten(stack, [2 2; 0 2; 1 1]), [0; 1; 2; 3; 8]);
%! assert(stackFlatten(stack, [2 2; 2 0; 2 1]), [0; 1; 2; 3; 8; 9]);

%!test  # the length truncates the product, the copy the factors
%! assert(stackFlatten([1 3; 2 4], [2.5 2]), [1; 2; 3; 4; 0]);
%! assert(numel(stackFlatten(rand(3), [2.9 2.9])), 8);
%! assert(stackFlatten(reshape(1:8, 2, 2, 2), [2.5 2; 1.9 2]), [1; 2; 3; 4; 5; 7; 0; 0]);

%!test  # a table with no rows gives 0x1 whatever the stack
%! assert(size(stackFlatten([], zeros(0, 2))), [0 1]);
%! assert(size(stackFlatten(rand(3), zeros(0, 5))), [0 1]);
%! assert(size(stackFlatten([], [0 4; 0 0])), [0 1]);

%!test  # NaN payloads, -0 and infinities arrive bit for bit
%! stack = reshape(1:8, 2, 2, 2);
%! stack(1) = typecast(uint64(0x7FF80000000BEEF), 'double');
%! stack(2) = -0;
%! stack(6) = -Inf;
%! v = stackFlatten(stack, [2 2; 2 1]);
%! expected = stack([1 2 3 4 5 6]);
%! assert(typecast(v, 'uint64'), typecast(expected(:), 'uint64'));

%!test  # table columns past the second and extra inputs are ignored; the stack is only read
%! warning('off', 'mapmex:stackFlatten:extraInputs', 'local');  % called so on purpose
%! stack = reshape(0:11, 3, 2, 2); stack0 = stack;
%! v = stackFlatten(stack, [3 2 99 -1; 2 2 NaN 5], 'ignored');
%! assert(v, [0; 1; 2; 3; 4; 5; 6; 7; 9; 10]);
%! assert(stack, stack0);

%!test  # help shows the H1 line
%! text = evalc('help stackFlatten');
%! assert(! isempty(strfind(text, 'Gather the valid parts of a padded stack of maps')));

%!test  # a refusal names the map, counted from 1
%! try
%!   stackFlatten(reshape(1:12, 3, 2, 2), [3 2; 2 2; 1 3]);
%!   error('not refused');
%! catch err
%!   assert(err.identifier, 'mapmex:stackFlatten:mapExceedsSlot');
%!   assert(! isempty(strfind(err.message, 'row 3, counted from 1, gives a 1-by-3 map')));
%! end

%!error id=mapmex:stackFlatten:notEnoughInputs stackFlatten()
%!error id=mapmex:stackFlatten:notEnoughInputs stackFlatten(rand(3))
%!error id=mapmex:stackFlatten:notRealDouble stackFlatten(single(rand(3)), [3 3])
%!error id=mapmex:stackFlatten:notRealDouble stackFlatten(rand(3), int32([3 3]))
%!error id=mapmex:stackFlatten:notRealDouble stackFlatten(rand(3), complex([3 3], 1))
%!error id=mapmex:stackFlatten:notRealDouble stackFlatten(sparse(rand(3)), [3 3])
%!error id=mapmex:stackFlatten:notRealDouble stackFlatten({rand(3)}, [3 3])
%!error id=mapmex:stackFlatten:notRealDouble stackFlatten(rand(3), true(1, 2))
%!error id=mapmex:stackFlatten:tooFewElements stackFlatten(rand(12, 1), [3; 2])
%!error id=mapmex:stackFlatten:tooFewElements stackFlatten(rand(11, 1), [3 2; 2 2])
%!error id=mapmex:stackFlatten:tooFewElements stackFlatten([], [1 1])
%!error id=mapmex:stackFlatten:badSize stackFlatten(rand(12, 1), [3 2; -1 2])
%!error id=mapmex:stackFlatten:badSize stackFlatten(rand(12, 1), [3 2; -0.5 2])
%!error id=mapmex:stackFlatten:badSize stackFlatten(rand(12, 1), [3 2; 2 NaN])
%!error id=mapmex:stackFlatten:badSize stackFlatten(rand(12, 1), [Inf 2])
%!error id=mapmex:stackFlatten:tooLarge stackFlatten(rand(12, 1), [2^31 0])
%!error id=mapmex:stackFlatten:tooLarge stackFlatten(rand(12, 1), [65536 32768])
%!error id=mapmex:stackFlatten:tooLarge stackFlatten(rand(12, 1), [32768 32768; 32768 32768])
%!error id=mapmex:stackFlatten:tooLarge stackFlatten(rand(12, 1), [46340 46340; 0 0])
%!error id=mapmex:stackFlatten:mapExceedsSlot stackFlatten(rand(12, 1), [3 2; 4 1])
%!error id=mapmex:stackFlatten:mapExceedsSlot stackFlatten(rand(12, 1), [3 2; 1 3])

%!test  # after every refusal Octave goes on and the module still works
%! for bad = {{}, {single(1), 1}, {rand(3), [3; 3]}, {rand(3), [-1 1]}, {[], [1 1]}}
%!   try
%!     stackFlatten(bad{1}{:});
%!   catch
%!   end
%! end
%! assert(stackFlatten(reshape(0:11, 3, 2, 2), [3 2; 2 2]), [0; 1; 2; 3; 4; 5; 6; 7; 9; 10]);

%!test  # the help text: H1 line, "See also", and its example prints what it shows
%! help_example("stackFlatten");

%!error id=mapmex:stackFlatten:outputNotSupported [v, w] = stackFlatten(1:12, [3 2; 2 2])
%!error id=mapmex:stackFlatten:outputNotSupported [v, w] = stackFlatten()

%!test  # sizes below 2^31 truncate to a count and are accepted; 2^31 is refused
%! assert(size(stackFlatten([], [2147483647.5 0])), [0 1]);
%! assert(size(stackFlatten([], [0 2147483647.5])), [0 1]);
%! assert(size(stackFlatten([], [2147483647.5 0; 2147483647.9999998 0])), [0 1]);
%! assert_refused(@() stackFlatten([], [2^31 0]), 'mapmex:stackFlatten:tooLarge', 'input 2 (size table) entry (1, 1), counted from 1, is 2147483648; sizes must be below 2147483648');
%! assert_refused(@() stackFlatten([], [0 2147483647; 0 2^31]), 'mapmex:stackFlatten:tooLarge', 'input 2 (size table) entry (2, 2), counted from 1, is 2147483648; sizes must be below 2147483648');

%!test  # a map's own product is checked in double: 715827882.6666666 * 3 rounds to 2^31
%! assert_refused(@() stackFlatten(1, [715827882.6666666 3]), 'mapmex:stackFlatten:tooLarge', 'input 2 (size table) row 1, counted from 1, gives 2147483648 elements; at most 2147483647 are supported');
%! assert_refused(@() stackFlatten(1, [65536 32767.5; 65536.75 32767.75]), 'mapmex:stackFlatten:tooLarge', 'input 2 (size table) row 2, counted from 1, gives 2147491839.8125 elements; at most 2147483647 are supported');
%! assert_refused(@() stackFlatten(1, [357913941.5 3; 357913941.5 3]), 'mapmex:stackFlatten:tooLarge', 'input 2 (size table) gives 2147483648 result elements in all; at most 2147483647 are supported');
%! if (nthargout(2, @computer) > 2^32)  # where 2^31 - 1 doubles can be addressed
%!   % the next double down counts 2147483647 and passes; the stack is short
%!   assert_refused(@() stackFlatten(1, [715827882.6666665 3]), 'mapmex:stackFlatten:tooFewElements', 'input 1 (stack) has 1 element; 1 slot of 2147483646 elements needs 2147483646');
%!   assert_refused(@() stackFlatten(1, [357913941.5 3; 357913941.25 3]), 'mapmex:stackFlatten:tooFewElements', 'input 1 (stack) has 1 element; 2 slots of 1073741823 elements need 2147483646');
%! end

%!test  # a size with no count is written NaN, Inf or -Inf on every platform
%! cases = {NaN, 'NaN'; -NaN, 'NaN'; Inf, 'Inf'; -Inf, '-Inf'; -0.5, '-0.5'};
%! for i = 1:rows(cases)
%!   [x, text] = cases{i, :};
%!   tail = [', counted from 1, is ' text '; sizes must be finite and not negative'];
%!   assert_refused(@() stackFlatten(rand(12, 1), [x 2; 1 1]), 'mapmex:stackFlatten:badSize', ['input 2 (size table) entry (1, 1)' tail]);
%!   assert_refused(@() stackFlatten(rand(12, 1), [3 x; 1 1]), 'mapmex:stackFlatten:badSize', ['input 2 (size table) entry (1, 2)' tail]);
%!   assert_refused(@() stackFlatten(rand(12, 1), [3 2; x 1]), 'mapmex:stackFlatten:badSize', ['input 2 (size table) entry (2, 1)' tail]);
%!   assert_refused(@() stackFlatten(rand(12, 1), [3 2; 1 x]), 'mapmex:stackFlatten:badSize', ['input 2 (size table) entry (2, 2)' tail]);
%! end

%!test  # pages that are not the slots: warned, read as defined, and the fix
%! st = zeros(16, 16, 3);
%! st(1:8, 1:8, 1) = reshape(1:64, 8, 8);
%! st(1:4, 1:4, 2) = reshape(101:116, 4, 4);
%! st(1:2, 1:2, 3) = [201 203; 202 204];
%! sizes = [8 8; 4 4; 2 2];
%! r = assert_warns(@() stackFlatten(st, sizes), 1, 'mapmex:stackFlatten:pagesNotSlots', 'input 1 (stack) has 16x16 pages, but its slots are shaped like map 1, 8-by-8, and are read one after another from its elements, not page by page; to read page k as map k, pass stack(1:8, 1:8, :)');
%! slots = reshape(st(1:192), 8, 8, 3);   # slot k: 64 elements after slot k - 1
%! assert_same_bits(r{1}, [reshape(slots(:, :, 1), [], 1); reshape(slots(1:4, 1:4, 2), [], 1); reshape(slots(1:2, 1:2, 3), [], 1)]);
%! fixed = assert_no_warning(@() stackFlatten(st(1:8, 1:8, :), sizes), 1);
%! assert_same_bits(fixed{1}, [reshape(1:64, [], 1); (101:116).'; (201:204).']);
%! assert_no_warning(@() stackFlatten(reshape(st(1:8, 1:8, :), 64, 3), sizes), 1);   # a 2-D stack

%!test  # inputs past the second
%! st = reshape(1:12, 2, 6);
%! r = assert_warns(@() stackFlatten(st, [2 3; 1 2], 'pages'), 1, 'mapmex:stackFlatten:extraInputs', 'takes 2 inputs, as in v = stackFlatten(stack, sizes); input 3 was ignored');
%! assert_same_bits(r{1}, [(1:6).'; 7; 9]);
