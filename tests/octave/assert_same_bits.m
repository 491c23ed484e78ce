function assert_same_bits(observed, expected)
  % NaN where NaN is expected (a NaN made by arithmetic has no fixed sign or
  % payload); every other element bit for bit.
  assert(size(observed), size(expected));
  assert(isnan(observed), isnan(expected));
  keep = ! isnan(expected);
  assert(typecast(observed(keep), 'uint64'), typecast(expected(keep), 'uint64'));
end
