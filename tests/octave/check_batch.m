% mapmexBatch (and examples/batch.m over it) against a plain reference loop:
% with worker processes and without, every result file holds, bit for bit,
% the default pipeline's results on the image read as a user would read it;
% workers that die have their images retried or reported, never dropped, and
% a second run completes only what is missing; progress lines come at most
% once a second. Then mapmexBatch's own tests. Ends with "N passed, N failed".
%
%   octave-cli tests/octave/check_batch.m [moduleDir]
1;

function same = sameBits(a, b)
  % Same class, size and every bit, element by element through cells and
  % structs (fields in any order: a MAT file holds them sorted).
  same = strcmp(class(a), class(b)) && isequal(size(a), size(b));
  if ! same
    return;
  elseif isstruct(a)
    a = orderfields(a);
    b = orderfields(b);
    same = isequal(fieldnames(a), fieldnames(b)) && sameBits(struct2cell(a), struct2cell(b));
  elseif iscell(a)
    for i = 1:numel(a)
      same = same && sameBits(a{i}, b{i});
    end
  elseif ischar(a)
    same = strcmp(a, b);
  else
    same = isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
  end
end

function A = referenceRead(file)
  % The image as a user reads it: gray values in [0, 1], the mean of the
  % channels of an RGB image (equal channels give that channel exactly).
  A = imread(file);
  top = double(intmax(class(A)));
  A = double(A);
  if size(A, 3) == 3
    A = (A(:, :, 1) + A(:, :, 2) + A(:, :, 3)) / 3;
  end
  A = A / top;
end

function [passed, failed] = tally(passed, failed, ok, what)
  printf('%-64s %s\n', what, merge(ok, 'ok', 'FAILED'));
  passed += ok;
  failed += ! ok;
end

function writePipeline(folder, name, body)
  % A pipeline function file of the test's own, on the path workers inherit.
  fid = fopen(fullfile(folder, [name '.m']), 'w');
  fprintf(fid, 'function r = %s(A)\n%s\n  r = mapmexBatchPipeline(A);\nend\n', name, body);
  fclose(fid);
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
passed = 0;
failed = 0;
scratch = tempname();
mkdir(scratch);
addpath(scratch);
confirm_recursive_rmdir(false, 'local');

% Sizes of both parities, one under 11 (a pyramid of one level), gray 8-bit,
% 16-bit and RGB files.
rand('state', 22);
inputs = fullfile(scratch, 'in');
mkdir(inputs);
shapes = {[64 64], [97 130], [11 40], [10 300], [200 33], [128 129], [45 46], [300 17], [33 33]};
for k = 1:numel(shapes)
  [x, y] = meshgrid(1:shapes{k}(2), 1:shapes{k}(1));
  scene = 0.5 + 0.4 * sin(x / (3 + k)) .* cos(y / 7) + 0.1 * rand(shapes{k});
  switch mod(k, 3)
    case 0
      imwrite(uint8(255 * scene), fullfile(inputs, sprintf('im%02d.png', k)));
    case 1
      imwrite(uint16(65535 * scene), fullfile(inputs, sprintf('im%02d.png', k)));
    case 2
      imwrite(uint8(255 * cat(3, scene, scene .^ 2, 1 - scene)), fullfile(inputs, sprintf('im%02d.png', k)));
  end
end
files = cellfun(@(k) fullfile(inputs, sprintf('im%02d.png', k)), num2cell(1:numel(shapes)), 'UniformOutput', false);
expected = cellfun(@(f) mapmexBatchPipeline(referenceRead(f)), files);

% The plain loop, three processes, more processes than images, and the
% example over them: every result file and every summary row.
runs = {'the plain loop', 0; 'three processes', 3; 'more processes than images', numel(files) + 2};
summaries = {};
for r = 1:rows(runs)
  out = fullfile(scratch, sprintf('out%d', r));
  s = batch(inputs, out, runs{r, 2});
  ok = isequal({s.file}, files) && all(strcmp({s.status}, 'done'));
  for k = 1:numel(files)
    ok = ok && sameBits(load(s(k).output), expected(k)) && sameBits(s(k).peaks, expected(k).peaks);
  end
  [passed, failed] = tally(passed, failed, ok, ['batch, ' runs{r, 1} ': same bits as the reference loop']);
  summaries{end + 1} = rmfield(s, 'output');
  confirm_recursive_rmdir(false, 'local');
  rmdir(out, 's');
end
[passed, failed] = tally(passed, failed, isequal(summaries{:}), 'summaries alike however many processes');

% A worker that dies mid-run. dieOnce kills its own process on the 45x46
% image while a flag file exists, removing it first: the retry succeeds.
% dieAlways kills it on that image every time: reported after two tries.
flag = fullfile(scratch, 'flag');
writePipeline(scratch, 'dieOnce', sprintf(['  if isequal(size(A), [45 46]) && exist(''%s'', ''file'')\n' ...
                                           '    delete(''%s''); kill(getpid(), 9); pause(10);\n  end'], flag, flag));
writePipeline(scratch, 'dieAlways', '  if isequal(size(A), [45 46]), kill(getpid(), 9); pause(10); end');
victim = find(cellfun(@(s) isequal(s, [45 46]), shapes));
fclose(fopen(flag, 'w'));
out = fullfile(scratch, 'retry');
% The warning is read from what is shown: lastwarn also records warnings
% that are off (Octave 11), which may come after it.
shown = evalc('s = mapmexBatch(files, out, ''processes'', 3, ''pipeline'', ''dieOnce'', ''progress'', false);');
ok = all(strcmp({s.status}, 'done')) && s(victim).attempts == 2 && all([s(setdiff(1:end, victim)).attempts] == 1) ...
     && ! isempty(strfind(shown, 'a worker process ended with 1 images not done')) && ! exist(flag, 'file');
for k = 1:numel(files)
  ok = ok && sameBits(load(s(k).output), expected(k));
end
[passed, failed] = tally(passed, failed, ok, 'a worker killed once: its image retried, every result right');
rmdir(out, 's');

s = mapmexBatch(files, out, 'processes', 3, 'pipeline', 'dieAlways', 'progress', false);
others = setdiff(1:numel(files), victim);
ok = strcmp(s(victim).status, 'failed') && strcmp(s(victim).identifier, 'mapmex:mapmexBatch:workerDied') ...
     && s(victim).attempts == 2 && all(strcmp({s(others).status}, 'done')) && ! exist(s(victim).output, 'file');
[passed, failed] = tally(passed, failed, ok, 'a worker killed on every try: that image reported, the others done');
rmdir(out, 's');

% Without retries, the killed worker's unfinished images are reported; a
% second run (a pipeline that no longer dies) completes only those.
fclose(fopen(flag, 'w'));
s = mapmexBatch(files, out, 'processes', 3, 'pipeline', 'dieOnce', 'progress', false, 'retry', false);
lost = find(strcmp({s.status}, 'failed'));
ok = ! isempty(lost) && ismember(victim, lost) && all(strcmp({s(lost).identifier}, 'mapmex:mapmexBatch:workerDied')) ...
     && all(strcmp({s(setdiff(1:end, lost)).status}, 'done'));
again = mapmexBatch(files, out, 'processes', 3, 'progress', false);
ok = ok && all(strcmp({again(lost).status}, 'done')) && all(strcmp({again(setdiff(1:end, lost)).status}, 'skipped'));
for k = 1:numel(files)
  ok = ok && sameBits(load(again(k).output), expected(k)) && sameBits(again(k).peaks, expected(k).peaks);
end
[passed, failed] = tally(passed, failed, ok, sprintf('no retry: %d images reported, then completed by a second run', numel(lost)));
rmdir(out, 's');

% Progress: plain lines (this output is no terminal), at most one a second,
% the last one all done.
writePipeline(scratch, 'slowly', '  pause(0.25);');
started = tic();
shown = evalc('mapmexBatch(files, out, ''processes'', 2, ''pipeline'', ''slowly'');');
elapsed = toc(started);
lines = regexp(shown, 'mapmexBatch: (\d+) of (\d+) images, [0-9.]+ images/s, [^\n]* left\n', 'tokens');
ok = numel(lines) >= 2 && numel(lines) <= ceil(elapsed) + 1 && isequal(lines{end}, {'9', '9'}) ...
     && isempty(strfind(shown, "\r"));
[passed, failed] = tally(passed, failed, ok, sprintf('progress: %d lines in %.1f s, the last 9 of 9', numel(lines), elapsed));
rmdir(out, 's');

% mapmexBatch's own tests.
[n, count] = test('mapmexBatch', 'quiet', stdout);
[passed, failed] = tally(passed, failed, count > 0 && n == count, sprintf('test mapmexBatch: %d of %d passed', n, count));

rmpath(scratch);
rmdir(scratch, 's');
printf('%d passed, %d failed\n', passed, failed);
exit(failed > 0);
