% Images per second of mapmexBatch over generated 2048x2048 PNG files: the
% plain loop, then worker processes, side by side in one run, every result
% compared bit for bit with the plain loop's. Then a run with faults: an
% unreadable file, an image the pipeline refuses and a worker killed from
% outside mid-run, and a second run that completes only what was missing.
%
%   octave-cli bench/octave/bench_batch.m [moduleDir [count [processes...]]] [peaks]
%   (defaults: build/mex, 56 images, processes 2 4 8 14). With the word
%   peaks, each result file holds only the peaks: the pipeline's own time
%   without writing the pyramid and the variance map (78 MB an image).
1;

function same = sameResult(a, b)
  a = orderfields(a);
  b = orderfields(b);
  same = isequal(fieldnames(a), fieldnames(b));
  va = struct2cell(a);
  vb = struct2cell(b);
  for i = 1:numel(va)
    x = va{i};
    y = vb{i};
    if ! iscell(x)
      x = {x};
      y = {y};
    end
    same = same && iscell(y) && numel(x) == numel(y);
    for j = 1:min(numel(x), numel(y))
      same = same && isequal(size(x{j}), size(y{j})) && isequal(typecast(x{j}(:), 'uint64'), typecast(y{j}(:), 'uint64'));
    end
  end
end

function text = load1()
  text = strtrim(fileread('/proc/loadavg'));
end

here = fileparts(mfilename('fullpath'));
root = fullfile(here, '..', '..');
args = argv();
pipelineOptions = {};
if any(strcmp(args, 'peaks'))
  args = args(! strcmp(args, 'peaks'));
  pipelineOptions = {'pipeline', @(A) struct('peaks', getfield(mapmexBatchPipeline(A), 'peaks'))};
end
moduleDir = fullfile(root, 'build', 'mex');
count = 56;
processes = [2 4 8 14];
if numel(args) >= 1, moduleDir = args{1}; end
if numel(args) >= 2, count = str2double(args{2}); end
if numel(args) >= 3, processes = reshape(cellfun(@str2double, args(3:end)), 1, []); end
addpath(moduleDir);
scratch = tempname();
mkdir(scratch);
confirm_recursive_rmdir(false, 'local');
inputs = fullfile(scratch, 'in');
mkdir(inputs);

% Smooth random scenes: a few waves of random direction and scale, noise.
rand('state', 56);
[x, y] = meshgrid(1:2048);
for k = 1:count
  scene = zeros(2048);
  for wave = 1:4
    scene += sin((x * cos(6 * rand()) + y * sin(6 * rand())) / (20 + 200 * rand()) + 6 * rand());
  end
  scene = 0.5 + scene / 10 + 0.05 * rand(2048);
  imwrite(uint8(255 * scene), fullfile(inputs, sprintf('scene%02d.png', k)));
end
clear x y scene;
printf('%d images of 2048x2048 in %s; %d cores; load average %s%s\n', count, inputs, nproc(), load1(), ...
       merge(isempty(pipelineOptions), '', '; results: the peaks alone'));

plainOut = fullfile(scratch, 'plain');
started = tic();
plain = mapmexBatch(inputs, plainOut, 'processes', 0, 'progress', false, pipelineOptions{:});
plainRate = count / toc(started);
printf('%-12s %6.2f images/s                 load %s\n', 'plain loop', plainRate, load1());
for P = processes
  out = fullfile(scratch, sprintf('p%d', P));
  started = tic();
  s = mapmexBatch(inputs, out, 'processes', P, 'progress', false, pipelineOptions{:});
  rate = count / toc(started);
  same = all(strcmp({s.status}, 'done')) && isequal({s.peaks}, {plain.peaks});
  for k = 1:count
    same = same && sameResult(load(s(k).output), load(plain(k).output));
  end
  printf('%-12s %6.2f images/s  %5.2fx  (%.2f x P)  %s  load %s\n', sprintf('P = %d', P), rate, rate / plainRate, ...
         rate / plainRate / P, merge(same, 'same bits', 'DIFFERENT'), load1());
  rmdir(out, 's');
end

% Faults: one unreadable file, one refused image (complex values), and one
% worker killed from outside a second in. No retries, so the killed
% worker's images are reported; a second run completes only those.
faults = fullfile(scratch, 'faults');
mkdir(faults);
for k = 1:min(count, 16)
  copyfile(fullfile(inputs, sprintf('scene%02d.png', k)), faults);
end
fid = fopen(fullfile(faults, 'broken.png'), 'w');
fputs(fid, 'not a PNG');
fclose(fid);
Z = complex(rand(64), 1);
save('-v7', fullfile(faults, 'complex.mat'), 'Z');
out = fullfile(scratch, 'faultsOut');
% The watcher finds the first worker of this process by its command line
% (the brackets keep the pattern from matching the watcher itself).
system(sprintf('sh -c ''sleep 1; kill -9 $(pgrep -P %d -f "octave-cl[i].*-worke[r]" | head -n 1)'' &', getpid()));
s = mapmexBatch(faults, out, 'processes', 4, 'progress', false, 'retry', false, pipelineOptions{:});
failed = find(strcmp({s.status}, 'failed'));
for k = failed
  [~, name] = fileparts(s(k).file);
  printf('  failed: %-10s %s: %s\n', name, s(k).identifier, s(k).message(1:min(end, 90)));
end
right = true;
for k = find(strcmp({s.status}, 'done'))
  [~, name] = fileparts(s(k).file);
  right = right && sameResult(load(s(k).output), load(fullfile(plainOut, [name '.mat'])));
end
printf('faults: %d done (%s), %d failed, %d partial files left\n', sum(strcmp({s.status}, 'done')), ...
       merge(right, 'same bits', 'DIFFERENT'), numel(failed), numel(dir(fullfile(out, '.*partial*'))));
again = mapmexBatch(faults, out, 'processes', 4, 'progress', false, pipelineOptions{:});
redone = find(strcmp({again.status}, 'done'));
right = true;
for k = redone
  [~, name] = fileparts(again(k).file);
  right = right && sameResult(load(again(k).output), load(fullfile(plainOut, [name '.mat'])));
end
printf('second run: %d done (%s), %d skipped, %d failed (%s)\n', numel(redone), merge(right, 'same bits', 'DIFFERENT'), ...
       sum(strcmp({again.status}, 'skipped')), sum(strcmp({again.status}, 'failed')), ...
       strjoin(unique({again(strcmp({again.status}, 'failed')).identifier}), ', '));
rmdir(scratch, 's');
