% examples/batch.m over a list of images: with several processes
% (parcellfun of the parallel package) and with one, its results are bit for
% bit those of a plain loop over the same pipeline written out here.
% Ends with "N passed, N failed".
%
%   octave-cli tests/octave/check_batch.m [moduleDir]
1;

function same = sameBits(a, b)
  % Same class, size and every bit, element by element through cells and
  % structs.
  same = strcmp(class(a), class(b)) && isequal(size(a), size(b));
  if ! same
    return;
  elseif isstruct(a)
    same = isequal(fieldnames(a), fieldnames(b)) && sameBits(struct2cell(a), struct2cell(b));
  elseif iscell(a)
    for i = 1:numel(a)
      same = same && sameBits(a{i}, b{i});
    end
  else
    same = isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
  end
end

here = fileparts(mfilename('fullpath'));
root = fullfile(here, '..', '..');
args = argv();
moduleDir = fullfile(root, 'build', 'mex');
if ! isempty(args)
  moduleDir = args{1};
end
addpath(moduleDir);
addpath(fullfile(root, 'examples'), '-end');

% Sizes of both parities, one under 11 (a pyramid of one level), one image
% from a file, values of every sign and magnitude.
rand('state', 5);
randn('state', 5);
images = {};
for shape = {[64 64], [97 130], [11 40], [10 300], [200 33], [128 129]}
  images{end + 1} = randn(shape{1}) .* 2 .^ round(40 * rand(shape{1}) - 20);
end
pictureFile = [tempname() '.png'];
imwrite(uint8(reshape(mod(0:80 * 60 - 1, 251), 80, 60)), pictureFile);
images{end + 1} = pictureFile;

% The plain loop: the pipeline as batch.m documents it.
expected = struct('levels', {}, 'variance', {}, 'peaks', {});
for i = 1:numel(images)
  A = images{i};
  if ischar(A)
    A = double(imread(A));
    A = A / max(max(A(:)), 1);
  end
  levels = {A};
  while min(size(levels{end})) >= 11
    levels{end + 1} = pyrHalve(levels{end});
  end
  V = windowVariance(A, 5);
  [m, n, s] = peakStats(V, max(V(:)) / 2);
  expected(i) = struct('levels', {levels}, 'variance', V, 'peaks', [m, n, s]);
end

passed = 0;
failed = 0;
haveParallel = any(cellfun(@(d) strcmp(d.name, 'parallel'), pkg('list')));
if ! haveParallel
  printf('the parallel package is not installed (Debian: octave-parallel)\n');
  failed += 1;
end
runs = {1, 'one process'};
if haveParallel
  runs(end + 1, :) = {3, 'three processes'};
  runs(end + 1, :) = {numel(images) + 2, 'more processes than images'};
end
for r = 1:rows(runs)
  got = batch(images, runs{r, 1});
  ok = sameBits(got, expected);
  printf('batch, %-28s %s\n', [runs{r, 2} ':'], merge(ok, 'same bits as the plain loop', 'DIFFERENT'));
  passed += ok;
  failed += ! ok;
end
delete(pictureFile);
printf('%d passed, %d failed\n', passed, failed);
exit(failed > 0);
