% windowVariance sums every window afresh: an element's bits depend on the
% values of its own window only, whatever surrounds it.

%!test  # the same patch inside different images gives the same bits
%! rand('state', 3);
%! randn('state', 3);
%! patch = 1e3 + rand(40, 37);           % large mean: running sums would drift
%! for w = [3, 5, 9]
%!   h = fix(w / 2);
%!   inner = {1 + h:40 - h, 1 + h:37 - h};
%!   alone = windowVariance(patch, w);
%!   for surround = {1e8 * randn(70, 80), zeros(70, 80), 1e-3 * rand(70, 80)}
%!     big = surround{1};
%!     big(11:50, 21:57) = patch;
%!     embedded = windowVariance(big, w)(11:50, 21:57);
%!     assert(typecast(embedded(inner{:})(:), 'uint64'), typecast(alone(inner{:})(:), 'uint64'));
%!   end
%! end

%!test  # one column of the image holding huge values leaves the others' bits alone
%! rand('state', 4);
%! A = rand(30, 30);
%! B = A;
%! B(:, 30) = 1e200;                       % outside the windows of columns 1 to 25 at w = 9
%! VA = windowVariance(A, 9);
%! VB = windowVariance(B, 9);
%! assert(typecast(VB(:, 1:25)(:), 'uint64'), typecast(VA(:, 1:25)(:), 'uint64'));
%! assert(all(VB(:, 26:30)(:) != VA(:, 26:30)(:)));
