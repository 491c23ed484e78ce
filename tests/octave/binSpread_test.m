% binSpread, called as a user calls it.

%!test  # values 4 and 6 over bins [0 1] and [1 2 3]
%! totals = binSpread([4; 6], [0 2 0 1 0; 0 3 1 2 3], 5);
%! assert(totals, [2; 4; 2; 2; 0]);

%!test  # shares are added in value order: ((0 + 0.1) + 0.2) + 0.3
%! t = binSpread([0.1; 0.2; 0.3], [0 1 0; 0 1 0; 0 1 0], 1);
%! assert(t, (0.1 + 0.2) + 0.3);
%! assert(typecast(t, 'uint64') - typecast(0.6, 'uint64'), uint64(1));

%!test  # three shares of 1/3 in one bin give exactly 1
%! assert(binSpread(1, [0 3 0 0 0], 1), 1);

%!test  # counts truncate: below 1 adds nothing, 2.9 divides by 2 and reads two bins
%! assert(binSpread([5; 7; 9], [0 0 0; 0 -1 1; 0 0.7 2], 3), [0; 0; 0]);
%! assert(binSpread(6, [0 2.9 0 1 2], 3), [3; 3; 0]);

%!test  # bins truncate toward zero, and a repeated bin takes a share per listing
%! assert(binSpread(8, [0 2 3.7 -0.5], 4), [4; 0; 0; 4]);
%! assert(binSpread(9, [0 3 1 0 1], 2), [3; 6]);

%!test  # NaN spreads to its bins; +Inf meeting -Inf gives NaN
%! t = binSpread([NaN; Inf; -Inf; 2], [0 2 0 1; 0 2 2 3; 0 1 3 0; 0 2 4 1], 6);
%! assert(isnan(t'), [true true false true false false]);
%! assert(t([3 5 6])', [Inf 1 0]);

%!test  # empty values read no table; no bins give 0x1; bins are reset to +0
%! assert(binSpread(zeros(0, 1), [], 3), zeros(3, 1));
%! assert(size(binSpread([1; 2], [0 0; 0 -3], 0)), [0 1]);
%! assert(size(binSpread([1; 2], [0 0; 0 -3], -0.5)), [0 1]);
%! t = binSpread(1, [0 1 2], 3);
%! assert(typecast(t, 'uint64'), typecast([0; 0; 1], 'uint64'));

%!test  # the first table column, the values' columns and extra inputs have no effect
%! warning('off', 'mapmex:binSpread:extraInputs', 'local');  % called so on purpose
%! a = binSpread([4; 6], [NaN 2 0 1 0; 1e300 3 1 2 3], 5.9, 'ignored');
%! assert(a, [2; 4; 2; 2; 0]);
%! assert(binSpread([5 7 9], [0 1 1], 2), [0; 5]);
%! assert(binSpread([4; 6], [0 2 0 1 0; 0 3 1 2 3], [4 -1 9]), [2; 4; 2; 2]);

%!test  # help shows the H1 line and the example
%! text = evalc('help binSpread');
%! assert(! isempty(strfind(text, 'Histogram of values, each shared equally among its listed bins')));
%! assert(! isempty(strfind(text, 'binSpread([4; 6], [0 2 0 1 0; 0 3 1 2 3], 5)')));

%!test  # refusals name the value and its place, counted from 1
%! try
%!   binSpread([1; 2; 3; 4], [0 1 0; 0 0 0; 0 2 1; 0 1 2], 4);
%!   error('not refused');
%! catch err
%!   assert(err.identifier, 'mapmex:binSpread:tooFewElements');
%!   assert(! isempty(strfind(err.message, 'has 12 elements; value 3 lists bins up to column 4 (counted from 1), which needs 15')));
%! end
%! try
%!   binSpread([1; 2], [0 1 0 0; 0 2 1 7], 4);
%!   error('not refused');
%! catch err
%!   assert(err.identifier, 'mapmex:binSpread:outOfRange');
%!   assert(! isempty(strfind(err.message, 'entry (2, 4), counted from 1, is bin 2 of value 2 and holds 7')));
%! end

%!error id=mapmex:binSpread:notEnoughInputs binSpread()
%!error id=mapmex:binSpread:notEnoughInputs binSpread([4; 6], [0 2 0 1 0; 0 3 1 2 3])
%!error id=mapmex:binSpread:notRealDouble binSpread(single([4; 6]), [0 1 0; 0 1 0], 5)
%!error id=mapmex:binSpread:notRealDouble binSpread([4; 6], int8([0 1 0; 0 1 0]), 5)
%!error id=mapmex:binSpread:notRealDouble binSpread([4; 6], [0 1 0; 0 1 0], true)
%!error id=mapmex:binSpread:notRealDouble binSpread([4; 6], sparse([0 1 0; 0 1 0]), 5)
%!error id=mapmex:binSpread:notRealDouble binSpread(complex([4; 6], 1), [0 1 0; 0 1 0], 5)
%!error id=mapmex:binSpread:notRealDouble binSpread([4; 6], [0 1 0; 0 1 0], '5')
%!error id=mapmex:binSpread:emptyParameter binSpread([4; 6], [0 1 0; 0 1 0], [])
%!error id=mapmex:binSpread:badSize binSpread([4; 6], [0 1 0; 0 1 0], -1)
%!error id=mapmex:binSpread:badSize binSpread([4; 6], [0 1 0; 0 1 0], NaN)
%!error id=mapmex:binSpread:badSize binSpread([4; 6], [0 1 0; 0 1 0], Inf)
%!error id=mapmex:binSpread:tooFewElements binSpread(zeros(3, 0), [0 1 0; 0 1 0; 0 1 0], 5)
%!error id=mapmex:binSpread:tooFewElements binSpread([4; 6], [0; 0], 5)
%!error id=mapmex:binSpread:tooFewElements binSpread([4; 6], [0 2 0 1; 0 4 1 2], 5)
%!error id=mapmex:binSpread:tooFewElements binSpread([4; 6], [0 2^31-1 0; 0 0 0], 5)
%!error id=mapmex:binSpread:outOfRange binSpread([4; 6], [0 1 5; 0 0 0], 5)
%!error id=mapmex:binSpread:outOfRange binSpread([4; 6], [0 1 0 0; 0 2 1 -1], 5)
%!error id=mapmex:binSpread:outOfRange binSpread([4; 6], [0 1 NaN; 0 0 0], 5)
%!error id=mapmex:binSpread:outOfRange binSpread([4; 6], [0 1 0; 0 1 0], 0)

%!test  # after every refusal Octave goes on and the module still works
%! for bad = {{}, {single(1), [0 1 0], 1}, {1, [0 1 0], []}, {1, [0 1 0], -1}, {1, [0 3 0], 1}, {1, [0 1 9], 1}}
%!   try
%!     binSpread(bad{1}{:});
%!   catch
%!   end
%! end
%! assert(binSpread([4; 6], [0 2 0 1 0; 0 3 1 2 3], 5), [2; 4; 2; 2; 0]);

%!test  # the help text: H1 line, "See also", and its example prints what it shows
%! help_example("binSpread");

%!test  # a bin count that does not truncate to 32 bits is refused, not dropped from the totals
%! try
%!   binSpread([4; 6], [0 1e10 0 1 0; 0 3 1 2 3], 5);
%!   error('the call was not refused');
%! catch err
%!   assert(err.identifier, 'mapmex:binSpread:badSize');
%!   assert(! isempty(strfind(err.message, 'input 2 (spread table) entry (1, 2), counted from 1, is the bin count of value 1 and holds 10000000000')));
%! end
%! % Counts below 1 still add nothing; -2^31 truncates and is one of them.
%! assert(binSpread([4; 6; 8], [0 2 0 1; 0 -2^31 0 0; 0 0.5 0 0], 2), [2; 2]);

%!error id=mapmex:binSpread:badSize binSpread([4; 6], [0 NaN 0; 0 1 1], 2)
%!error id=mapmex:binSpread:badSize binSpread([4; 6], [0 1 0; 0 Inf 1], 2)
%!error id=mapmex:binSpread:badSize binSpread([4; 6], [0 -Inf 0; 0 1 1], 2)
%!error id=mapmex:binSpread:badSize binSpread([4; 6], [0 2^31 0; 0 1 1], 2)
%!error id=mapmex:binSpread:badSize binSpread([4; 6], [0 -2^31-1 0; 0 1 1], 2)
%!error id=mapmex:binSpread:outputNotSupported [t, u] = binSpread([4; 6], [0 1 0; 0 1 1], 2)

%!test  # bin counts and a value's count either side of 2^31
%! % B = 2147483647.5 truncates to 2147483647 and is accepted: a bin past the
%! % last is then refused with the range 0 to 2147483646. 2^31 is refused.
%! if (nthargout(2, @computer) > 2^32)  # where 2^31 - 1 doubles can be addressed
%!   for b = [2147483647, 2147483647.5, 2147483647.9999998]
%!     assert_refused(@() binSpread(1, [0 1 1e10], b), 'mapmex:binSpread:outOfRange', 'input 2 (spread table) entry (1, 3), counted from 1, is bin 1 of value 1 and holds 1e+10; bins are offsets from 0 to 2147483646');
%!   end
%! end
%! assert_refused(@() binSpread(1, [0 1 1e10], 2^31), 'mapmex:binSpread:tooLarge', 'input 3 (bin count) is 2147483648; at most 2147483647 bins are supported');
%! assert_refused(@() binSpread(1, [0 1 1e10], 2^31 + 0.5), 'mapmex:binSpread:tooLarge', 'input 3 (bin count) is 2147483648.5; at most 2147483647 bins are supported');
%! % A count of 2147483647.5 is 2147483647 bins, more than a one-row table holds.
%! for count = [2147483647.5, 2147483647.9999998]
%!   assert_refused(@() binSpread(1, [0 count 0], 5), 'mapmex:binSpread:tooFewElements', 'input 2 (spread table) has 3 elements; value 1 lists bins up to column 2147483649 (counted from 1), which needs 2147483649');
%! end
%! assert_refused(@() binSpread(1, [0 2^31 0], 5), 'mapmex:binSpread:badSize', 'input 2 (spread table) entry (1, 2), counted from 1, is the bin count of value 1 and holds 2147483648; a bin count must be finite');

%!test  # NaN, Inf and -Inf are written so on every platform: bin count, a value's count, a bin
%! cases = {NaN, 'NaN'; -NaN, 'NaN'; Inf, 'Inf'; -Inf, '-Inf'};
%! for i = 1:rows(cases)
%!   [x, text] = cases{i, :};
%!   assert_refused(@() binSpread(1, [0 1 0], x), 'mapmex:binSpread:badSize', ['input 3 (bin count) is ' text '; expected a finite count, not negative']);
%!   assert_refused(@() binSpread(1, [0 x 0], 5), 'mapmex:binSpread:badSize', ['input 2 (spread table) entry (1, 2), counted from 1, is the bin count of value 1 and holds ' text '; a bin count must be finite and truncate to a 32-bit integer (-2147483648 to 2147483647)']);
%!   assert_refused(@() binSpread(1, [0 1 x], 5), 'mapmex:binSpread:outOfRange', ['input 2 (spread table) entry (1, 3), counted from 1, is bin 1 of value 1 and holds ' text '; bins are offsets from 0 to 4']);
%!   assert_refused(@() binSpread(1, [0 1 x], 0), 'mapmex:binSpread:outOfRange', ['input 2 (spread table) entry (1, 3), counted from 1, is bin 1 of value 1 and holds ' text '; input 3 asks for no bins, so no bin exists']);
%! end

%!test  # a table of rows that are not the values: warned, read as defined
%! table = [0 1 0; 0 1 1; 0 1 2];   # value k to bin k - 1
%! r = assert_warns(@() binSpread([1 2 3], table, 3), 1, 'mapmex:binSpread:tableRowsNotValues', 'input 2 (spread table) has 3 rows, but input 1 (values) is a 1x3 row, read as 1 value (a value per row), so the table is read as 1 row per column; pass the values as a column, values(:)');
%! assert_same_bits(r{1}, [0; 0; 0]);   # K = 1: the count read is table(2) = 0
%! vals = [1; 2; 3];
%! r = assert_warns(@() binSpread(vals(1:2), table, 3), 1, 'mapmex:binSpread:tableRowsNotValues', 'input 2 (spread table) has 3 rows, but input 1 (values) has 2, so the table is read as 2 rows per column, not by its rows; pass a row per value, table(1:2, :)');
%! assert_same_bits(r{1}, [0; 2; 0]);   # K = 2: value 2 reads count table(4) = 1, bin table(6) = 1
%! meant = assert_no_warning(@() binSpread(vals, table, 3), 1);
%! assert_same_bits(meant{1}, [1; 2; 3]);
%! assert_no_warning(@() binSpread(vals(1:2), table(1:2, :), 3), 1);
%! assert_no_warning(@() binSpread(vals, table(:), 3), 1);   # one column: read with a stride of 3

%!test  # a row of values: only the first is read
%! r = assert_warns(@() binSpread([4 5], [0 1 2], 3), 1, 'mapmex:binSpread:rowOfValues', 'input 1 (values) is a 1x2 row; values are read one per row, so only the first is read; pass them as a column, values(:), with a table row for each');
%! assert_same_bits(r{1}, [0; 0; 4]);

%!test  # inputs past the third
%! r = assert_warns(@() binSpread(4, [0 2 0 1], 2, 'normalize'), 1, 'mapmex:binSpread:extraInputs', 'takes 3 inputs, as in totals = binSpread(values, table, B); input 4 was ignored');
%! assert_same_bits(r{1}, [2; 2]);

%!test  # lookfor histogram finds binSpread
%! assert(! isempty(strfind(lower(strsplit(get_help_text('binSpread'), "\n"){1}), 'histogram')));
