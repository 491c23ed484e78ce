% examples/batch.m over a list of images: with several processes
% (parcellfun of the parallel package) and with one, its results are bit for
% bit those of a plain loop over its own pipeline, examples/batchPipeline.m.
% The RGB branch of that pipeline is checked on its own: an RGB file whose
% three channels are one gray image gives that gray image's results.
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

% Sizes of both parities, one under 11 (a pyramid of one level), values of
% every sign and magnitude; then two image files, one gray and one RGB.
rand('state', 5);
randn('state', 5);
images = {};
for shape = {[64 64], [97 130], [11 40], [10 300], [200 33], [128 129]}
  images{end + 1} = randn(shape{1}) .* 2 .^ round(40 * rand(shape{1}) - 20);
end
gray = uint8(reshape(mod(0:80 * 60 - 1, 251), 80, 60));
grayFile = [tempname() '.png'];
imwrite(gray, grayFile);
images{end + 1} = grayFile;
colorFile = [tempname() '.png'];
imwrite(cat(3, gray, 255 - gray, uint8(mod(7 * double(gray), 256))), colorFile);
images{end + 1} = colorFile;
grayInColorFile = [tempname() '.png'];
imwrite(cat(3, gray, gray, gray), grayInColorFile);

% The plain loop over the example's own pipeline.
expected = struct('levels', {}, 'variance', {}, 'peaks', {});
for i = 1:numel(images)
  expected(i) = batchPipeline(images{i});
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
% Three equal channels of whole numbers average to the same numbers exactly.
ok = size(imread(grayInColorFile), 3) == 3 && sameBits(batchPipeline(grayInColorFile), batchPipeline(grayFile));
printf('batchPipeline, %-20s %s\n', 'a gray RGB file:', merge(ok, 'same bits as the gray file', 'DIFFERENT'));
passed += ok;
failed += ! ok;
delete(grayFile, colorFile, grayInColorFile);
printf('%d passed, %d failed\n', passed, failed);
exit(failed > 0);
