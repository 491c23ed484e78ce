function summary = mapmexBatch(files, outdir, varargin)
%MAPMEXBATCH Run a pipeline over many image files, in several processes at once.
%   summary = mapmexBatch(files, outdir) reads each image file of the cell
%   array files (or of the folder files, its image and .mat files sorted by
%   name), runs the pipeline on it (mapmexBatchPipeline: the pyramid, a
%   variance map and its peak statistics), writes that image's results to
%   outdir/<name>.mat, and returns a small summary: a struct array with one
%   element per file, in the order given, with the fields
%      file        the image file
%      status      'done', 'skipped' (its results were already complete) or
%                  'failed'
%      peaks       the pipeline result's field peaks ([mean, count, sum] by
%                  default), [] where it has none or failed
%      output      the result file (a MAT file that Octave and MATLAB both
%                  load: each field of the pipeline's struct is a variable)
%      identifier  the error identifier where it failed, '' otherwise
%      message     the error message where it failed, '' otherwise
%      attempts    how many processes tried it (2 after a worker died on it)
%
%   Each image is read with imread: an integer image is scaled to [0, 1] by
%   the largest value of its class (as im2double does), and an image with
%   pages (RGB) becomes the mean of its pages (taken before the scaling). A
%   .mat file holds one variable, the image, taken as it is. outdir may be
%   a subfolder of the images' folder (subfolders are not read), not that
%   folder itself: the results are .mat files too.
%
%   Each result is written under a temporary name and then renamed, so an
%   interrupted write never looks complete; a batch run again over the same
%   outdir skips the images whose results are complete and reads their
%   peaks back. A file that cannot be read or an image the pipeline refuses
%   is recorded with its error, and the batch goes on. Two files with one
%   name (a.png, a.tif) are refused before anything runs, as their results
%   would share a file.
%
%   Options, as Name, Value pairs:
%      'processes'  how many worker processes (default: nproc in Octave).
%                   0 or 1 runs the plain loop in this process. In Octave,
%                   each worker is an octave-cli of its own with one thread
%                   for image reading; it reads its own files, writes its own
%                   results and hands back only its summary rows through a
%                   small file. A worker that dies has its unfinished images
%                   given to a fresh worker; an image on which a worker died
%                   twice is reported (mapmex:mapmexBatch:workerDied). In
%                   MATLAB, parfor when the Parallel Computing Toolbox is
%                   there, else the loop (that path is written to MATLAB's
%                   documented functions and untested here).
%      'pipeline'   a function handle or a function name: it takes one image
%                   and returns a scalar struct (default
%                   @mapmexBatchPipeline). Workers start with this process's
%                   path; an anonymous function travels with the data it
%                   captured.
%      'shard'      [i, n]: only files i, i+n, i+2n, ... of the list (1 <= i
%                   <= n), so n jobs of a cluster share the list; or 'slurm':
%                   i and n from a SLURM job array (SLURM_ARRAY_TASK_ID
%                   and SLURM_ARRAY_TASK_COUNT, or SLURM_ARRAY_TASK_MIN and
%                   _MAX). The summary then holds that shard's files. Run it
%                   again without a shard once all jobs are done to collect
%                   every summary: each image is then skipped as complete.
%      'progress'   true (default) prints images done of total, images per
%                   second and the time left, at most once a second; false
%                   prints nothing.
%      'retry'      true (default): a dead worker's unfinished images go to
%                   a fresh worker, and an image on which two workers died
%                   is reported; false reports them all at once as failed
%                   (mapmex:mapmexBatch:workerDied), for a later run.
%      'format'     '-v6' (default: a MAT file without compression) or
%                   '-v7' (compressed: about a third of the size here, but
%                   about 30 times the pipeline's own time to write).
%
%   Writing the results is most of the work: the default pipeline's are
%   about 78 MB for a 2048x2048 image. A pipeline that returns only what is
%   needed runs several times faster, and with many processes the disk
%   sets the pace.
%
%   Example:
%      folder = tempname(); mkdir(folder);
%      for k = 1:4, imwrite(uint8(255 * rand(128)), fullfile(folder, sprintf('im%d.png', k))); end
%      summary = mapmexBatch(folder, fullfile(folder, 'results'), 'processes', 2);
%      vertcat(summary.peaks)      % [mean, count, sum] of each image, a row each
%
%   See also mapmexBatchPipeline, pyrHalve, windowVariance, peakStats.

  if nargin >= 1 && ischar(files) && strcmp(files, '-worker')
    runWorker(outdir);
    summary = [];
    return;
  end
  if nargin < 2
    error('mapmex:mapmexBatch:notEnoughInputs', 'give the image files (or their folder) and the output folder');
  end
  options = parseOptions(varargin);
  files = listFiles(files);
  files = files(shardIndices(numel(files), options.shard));
  outputs = outputNames(files, outdir);
  if ~exist(outdir, 'dir')
    mkdir(outdir);
  end

  summary = repmat(emptyRow(), 1, numel(files));
  todo = false(1, numel(files));
  for k = 1:numel(files)
    summary(k).file = files{k};
    summary(k).output = outputs{k};
    if exist(outputs{k}, 'file')
      summary(k).status = 'skipped';
      summary(k).peaks = storedPeaks(outputs{k});
    else
      todo(k) = true;
    end
  end
  todo = find(todo);
  if isempty(todo)
    return;
  end
  progress = startProgress(options.progress, numel(todo), numel(files) - numel(todo));
  if isOctave() && options.processes > 1
    [rows, progress] = runOctaveWorkers(files, outputs, todo, options, progress);
  elseif ~isOctave() && options.processes > 1 && havePool()
    rows = runParfor(files, outputs, todo, options.pipeline, options.format);
  else
    rows = cell(1, numel(todo));
    for j = 1:numel(todo)
      rows{j} = processImage(files{todo(j)}, outputs{todo(j)}, options.pipeline, options.format);
      progress = showProgress(progress, j);
    end
  end
  for j = 1:numel(todo)
    summary(todo(j)) = rows{j};
  end
  endProgress(progress, numel(todo));
end

% ---- options and the list of files -----------------------------------------

function options = parseOptions(args)
  options = struct('processes', defaultProcesses(), 'pipeline', @mapmexBatchPipeline, ...
                   'shard', [1, 1], 'progress', true, 'retry', true, 'format', '-v6');
  if mod(numel(args), 2) ~= 0
    error('mapmex:mapmexBatch:badOption', 'options come as Name, Value pairs');
  end
  for k = 1:2:numel(args)
    name = args{k};
    value = args{k + 1};
    if ~ischar(name) || ~isfield(options, lower(name))
      error('mapmex:mapmexBatch:badOption', 'unknown option %s: the options are processes, pipeline, shard, progress, retry and format', ...
            num2str(name));
    end
    options.(lower(name)) = value;
  end
  if ~isnumeric(options.processes) || ~isscalar(options.processes) || options.processes < 0 ...
     || options.processes ~= fix(options.processes)
    error('mapmex:mapmexBatch:badOption', 'processes must be a whole number, 0 or more');
  end
  if ischar(options.pipeline)
    options.pipeline = str2func(options.pipeline);
  end
  if ~isa(options.pipeline, 'function_handle')
    error('mapmex:mapmexBatch:badOption', 'pipeline must be a function handle or a function name');
  end
  if ~ischar(options.format) || ~any(strcmp(options.format, {'-v6', '-v7'}))
    error('mapmex:mapmexBatch:badOption', 'format must be ''-v6'' or ''-v7''');
  end
  options.progress = logical(options.progress);
  options.retry = logical(options.retry);
end

function n = defaultProcesses()
  if isOctave()
    n = nproc();
  else
    n = feature('numcores');
  end
end

function files = listFiles(files)
  % A folder gives its image and .mat files sorted by name.
  if ischar(files) && exist(files, 'dir')
    folder = files;
    entries = dir(folder);
    names = sort({entries(~[entries.isdir]).name});
    keep = ~cellfun(@isempty, regexpi(names, '^[^.].*\.(png|tif|tiff|jpg|jpeg|bmp|gif|pgm|ppm|pbm|pnm|mat)$', 'once'));
    files = cellfun(@(n) fullfile(folder, n), names(keep), 'UniformOutput', false);
  elseif ischar(files)
    files = {files};
  end
  if ~iscellstr(files)
    error('mapmex:mapmexBatch:badFiles', 'input 1 (files) must be a cell array of file names or a folder');
  end
  files = files(:)';
end

function picked = shardIndices(count, shard)
  if ischar(shard) && strcmpi(shard, 'slurm')
    shard = slurmShard();
  end
  if ~isnumeric(shard) || numel(shard) ~= 2 || any(shard ~= fix(shard)) || shard(2) < 1 ...
     || shard(1) < 1 || shard(1) > shard(2)
    error('mapmex:mapmexBatch:badShard', 'shard must be [i, n] with 1 <= i <= n, or ''slurm''');
  end
  picked = shard(1):shard(2):count;
end

function shard = slurmShard()
  id = str2double(getenv('SLURM_ARRAY_TASK_ID'));
  count = str2double(getenv('SLURM_ARRAY_TASK_COUNT'));
  first = str2double(getenv('SLURM_ARRAY_TASK_MIN'));
  last = str2double(getenv('SLURM_ARRAY_TASK_MAX'));
  if isnan(id)
    error('mapmex:mapmexBatch:badShard', 'shard ''slurm'' needs SLURM_ARRAY_TASK_ID: run it as a task of a job array (sbatch --array)');
  end
  if isnan(first)
    first = 0;
  end
  if isnan(count) && ~isnan(last)
    count = last - first + 1;
  end
  if isnan(count)
    error('mapmex:mapmexBatch:badShard', 'shard ''slurm'' needs SLURM_ARRAY_TASK_COUNT or SLURM_ARRAY_TASK_MAX');
  end
  % Task ids first, first+1, ... (an --array range with step 1).
  shard = [id - first + 1, count];
end

function outputs = outputNames(files, outdir)
  outputs = cell(size(files));
  for k = 1:numel(files)
    [~, name] = fileparts(files{k});
    outputs{k} = fullfile(outdir, [name '.mat']);
  end
  [unique_outputs, first] = unique(outputs);
  if numel(unique_outputs) < numel(outputs)
    dup = setdiff(1:numel(outputs), first);
    error('mapmex:mapmexBatch:sameName', 'files %s and another give one result file, %s: rename one', ...
          files{dup(1)}, outputs{dup(1)});
  end
end

% ---- one image ---------------------------------------------------------------

function row = emptyRow()
  row = struct('file', '', 'status', '', 'peaks', [], 'output', '', 'identifier', '', 'message', '', 'attempts', 0);
end

function row = processImage(file, output, pipeline, format)
  % Reads, runs and writes one image; every error becomes the row's.
  row = emptyRow();
  row.file = file;
  row.output = output;
  row.attempts = 1;
  try
    try
      A = readImage(file);
    catch err
      if isempty(err.identifier)   % imread's own errors carry none
        error('mapmex:mapmexBatch:unreadable', 'could not read %s: %s', file, err.message);
      end
      rethrow(err);
    end
    r = pipeline(A);
    if ~isstruct(r) || ~isscalar(r)
      error('mapmex:mapmexBatch:notStruct', 'the pipeline returned a %s, not a scalar struct', class(r));
    end
    writeResult(r, output, format);
    row.status = 'done';
    if isfield(r, 'peaks') && isnumeric(r.peaks)
      row.peaks = r.peaks;
    end
  catch err
    row.status = 'failed';
    row.identifier = err.identifier;
    row.message = err.message;
  end
end

function A = readImage(file)
  [~, ~, ext] = fileparts(file);
  if strcmpi(ext, '.mat')
    held = load(file);
    names = fieldnames(held);
    if numel(names) ~= 1
      error('mapmex:mapmexBatch:notOneVariable', 'file %s holds %d variables, not one image', file, numel(names));
    end
    A = held.(names{1});
    return;
  end
  if ~exist(file, 'file')
    error('mapmex:mapmexBatch:noFile', 'file %s does not exist', file);
  end
  A = imread(file);
  scale = 1;
  if isinteger(A)
    scale = double(intmax(class(A)));
  end
  % The mean of the pages before the scaling: equal pages of whole numbers
  % give that page exactly.
  A = double(A);
  if ndims(A) == 3
    A = mean(A, 3);
  end
  A = A / scale;
end

function writeResult(r, output, format)
  % Under a hidden temporary name first: a result file that exists is whole.
  [folder, name] = fileparts(output);
  partial = fullfile(folder, sprintf('.%s.partial-%d.mat', name, processId()));
  try
    save(partial, format, '-struct', 'r');
  catch err
    removePartial(partial);
    rethrow(err);
  end
  if isOctave()
    [ok, message] = rename(partial, output);
    if ok ~= 0
      error('mapmex:mapmexBatch:writeFailed', 'could not rename %s to %s: %s', partial, output, message);
    end
  else
    movefile(partial, output, 'f');
  end
end

function removePartial(partial)
  % A result file that was being written, and the file Octave 9 and later
  % write a save to first (<name>.saving_in_progress, renamed once whole).
  for f = {partial, [partial '.saving_in_progress']}
    if exist(f{1}, 'file')
      delete(f{1});
    end
  end
end

function peaks = storedPeaks(output)
  peaks = [];
  try
    held = load(output, 'peaks');
    if isfield(held, 'peaks')
      peaks = held.peaks;
    end
  catch
  end
end

% ---- Octave: worker processes ------------------------------------------------

function [rows, progress] = runOctaveWorkers(files, outputs, todo, options, progress)
  scratch = tempname();
  mkdir(scratch);
  workers = struct('pid', {}, 'indices', {}, 'rowsFile', {}, 'logFile', {});
  cleanup = onCleanup(@() stopWorkers(scratch));
  rows = cell(1, numel(todo));
  attempts = zeros(1, numel(todo));
  count = min(options.processes, numel(todo));
  started = 0;
  for w = 1:count
    [workers(end + 1), started] = startWorker(w:count:numel(todo), files, outputs, todo, options, scratch, started);
  end
  finished = 0;
  while ~isempty(workers)
    w = 1;
    while w <= numel(workers)
      [pid, status] = waitpid(workers(w).pid, WNOHANG());
      if pid ~= workers(w).pid
        w = w + 1;
        continue;
      end
      got = readRows(workers(w).rowsFile, files, outputs, todo);
      for j = workers(w).indices
        if ~isempty(got{j})
          rows{j} = got{j};
          rows{j}.attempts = attempts(j) + 1;
        end
      end
      left = workers(w).indices(cellfun(@isempty, rows(workers(w).indices)));
      if ~isempty(left)
        % The worker died on left(1), the image it was working on, perhaps
        % while writing its result: that partial file goes.
        attempts(left) = attempts(left) + 1;
        [folder, name] = fileparts(outputs{todo(left(1))});
        removePartial(fullfile(folder, sprintf('.%s.partial-%d.mat', name, workers(w).pid)));
        why = deathNote(workers(w), status);
        if options.retry
          dead = left(attempts(left(1)) >= 2);
          dead = dead(1:min(end, 1));
          left = setdiff(left, dead);
        else
          dead = left;
          left = [];
        end
        for j = dead
          rows{j} = emptyRow();
          rows{j}.file = files{todo(j)};
          rows{j}.output = outputs{todo(j)};
          rows{j}.status = 'failed';
          rows{j}.identifier = 'mapmex:mapmexBatch:workerDied';
          rows{j}.message = sprintf('the worker process on this image ended before it was done (%s)', why);
          rows{j}.attempts = attempts(j);
        end
        if ~isempty(left)
          warning('mapmex:mapmexBatch:workerDied', 'a worker process ended with %d images not done (%s): they go to a fresh worker', ...
                  numel(left), why);
          [workers(end + 1), started] = startWorker(left, files, outputs, todo, options, scratch, started);
        end
      end
      workers(w) = [];
    end
    if options.progress
      done = sum(~cellfun(@isempty, rows));
      for k = 1:numel(workers)
        done = done + countLines(workers(k).rowsFile);
      end
      progress = showProgress(progress, done);
    end
    if ~isempty(workers)
      pause(0.05);
    end
  end
end

function [worker, started] = startWorker(indices, files, outputs, todo, options, scratch, started)
  % The worker's job (its files, the pipeline, this process's path) goes
  % through a small file; it writes its results itself and a summary row
  % per image to a file of its own.
  started = started + 1;
  tag = fullfile(scratch, sprintf('worker%d', started));
  job = struct('files', {files(todo(indices))}, 'outputs', {outputs(todo(indices))}, ...
               'indices', indices, 'pipeline', options.pipeline, 'path', path(), 'format', options.format, ...
               'rowsFile', [tag '.rows']);
  save('-binary', [tag '.job'], 'job');
  here = fileparts(mfilename('fullpath'));
  code = sprintf('addpath(%s); mapmexBatch(''-worker'', %s);', quoteOctave(here), quoteOctave([tag '.job']));
  octave = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
  if ~exist(octave, 'file')
    octave = 'octave-cli';
  end
  % One thread each for image reading (GraphicsMagick uses OpenMP).
  command = sprintf('exec env OMP_NUM_THREADS=1 MAGICK_THREAD_LIMIT=1 %s --no-gui --norc --no-history --no-window-system --eval %s >%s 2>&1', ...
                    quoteShell(octave), quoteShell(code), quoteShell([tag '.log']));
  worker = struct('pid', system(command, false, 'async'), 'indices', indices, ...
                  'rowsFile', [tag '.rows'], 'logFile', [tag '.log']);
  fid = fopen(fullfile(scratch, 'pids'), 'a');
  fprintf(fid, '%d\n', worker.pid);
  fclose(fid);
end

function runWorker(jobFile)
  held = load(jobFile);
  job = held.job;
  path(job.path);
  for k = 1:numel(job.files)
    row = processImage(job.files{k}, job.outputs{k}, job.pipeline, job.format);
    % One line per image: its place in the list, status, the peaks' bits,
    % identifier and message. Appended and closed each time, so a worker
    % that dies leaves every finished row behind.
    peaks = '';
    if ~isempty(row.peaks)
      peaks = strjoin(cellstr(num2hex(double(row.peaks(:)))), ',');
    end
    line = sprintf('%d\t%s\t%d\t%s\t%s\t%s\n', job.indices(k), row.status, numel(row.peaks), peaks, ...
                   row.identifier, regexprep(row.message, '[\t\r\n]+', ' '));
    fid = fopen(job.rowsFile, 'a');
    fputs(fid, line);
    fclose(fid);
  end
  exit(0);
end

function got = readRows(rowsFile, files, outputs, todo)
  got = cell(1, numel(todo));
  if ~exist(rowsFile, 'file')
    return;
  end
  text = fileread(rowsFile);
  lines = regexp(text, '[^\n]*\n', 'match');   % a last line without its end is not whole
  for k = 1:numel(lines)
    parts = strsplit(lines{k}(1:end-1), sprintf('\t'), 'CollapseDelimiters', false);
    if numel(parts) < 6
      continue;
    end
    j = str2double(parts{1});
    row = emptyRow();
    row.file = files{todo(j)};
    row.output = outputs{todo(j)};
    row.status = parts{2};
    if str2double(parts{3}) > 0
      row.peaks = hex2num(char(strsplit(parts{4}, ',')))';
    end
    row.identifier = parts{5};
    row.message = strjoin(parts(6:end), ' ');
    got{j} = row;
  end
end

function n = countLines(file)
  n = 0;
  fid = fopen(file, 'r');
  if fid >= 0
    n = sum(fread(fid, Inf, 'uint8=>uint8') == 10);
    fclose(fid);
  end
end

function why = deathNote(worker, status)
  % How the worker ended, and the end of its log (any error Octave printed).
  if WIFSIGNALED(status)
    why = sprintf('pid %d, killed by signal %d', worker.pid, WTERMSIG(status));
  else
    why = sprintf('pid %d, exit status %d', worker.pid, WEXITSTATUS(status));
  end
  if exist(worker.logFile, 'file')
    text = strtrim(fileread(worker.logFile));
    if ~isempty(text)
      why = [why ': ' regexprep(text(max(1, end - 200):end), '\s+', ' ')];
    end
  end
end

function stopWorkers(scratch)
  % On Ctrl-C or an error: end the workers still running (each started
  % worker's pid is in scratch/pids), then remove the scratch files.
  fid = fopen(fullfile(scratch, 'pids'), 'r');
  if fid >= 0
    pids = fscanf(fid, '%d');
    fclose(fid);
    for k = 1:numel(pids)
      if waitpid(pids(k), WNOHANG()) == 0   % still running, and still ours
        kill(pids(k), 15);
        waitpid(pids(k));
      end
    end
  end
  confirm_recursive_rmdir(false, 'local');
  [~] = rmdir(scratch, 's');
end

function text = quoteOctave(text)
  text = ['''' strrep(text, '''', '''''') ''''];
end

function text = quoteShell(text)
  text = ['''' strrep(text, '''', '''\''''') ''''];
end

% ---- MATLAB: parfor ------------------------------------------------------------

function tf = havePool()
  tf = license('test', 'Distrib_Computing_Toolbox') && exist('parpool', 'file') ~= 0;
end

function rows = runParfor(files, outputs, todo, pipeline, format)
  rows = cell(1, numel(todo));
  parfor j = 1:numel(todo)
    rows{j} = processImage(files{todo(j)}, outputs{todo(j)}, pipeline, format);
  end
end

% ---- progress ------------------------------------------------------------------

function progress = startProgress(enabled, total, skipped)
  progress = struct('enabled', enabled, 'total', total, 'start', tic(), 'shown', -Inf, ...
                    'terminal', false, 'done', 0);
  if ~enabled
    return;
  end
  if isOctave()
    progress.terminal = system('test -t 1') == 0;
  end
  if skipped > 0
    fprintf('mapmexBatch: %d images already complete, skipped\n', skipped);
  end
end

function progress = showProgress(progress, done)
  if ~progress.enabled || done == progress.done
    return;
  end
  progress.done = done;
  elapsed = toc(progress.start);
  if elapsed - progress.shown < 1 && done < progress.total
    return;
  end
  progress.shown = elapsed;
  rate = done / max(elapsed, eps);
  line = sprintf('mapmexBatch: %d of %d images, %.1f images/s, %s left', done, progress.total, rate, ...
                 timeText((progress.total - done) / rate));
  if progress.terminal
    fprintf('\r%s   ', line);
  else
    fprintf('%s\n', line);
  end
end

function endProgress(progress, total)
  if progress.enabled
    if progress.done < total
      progress = showProgress(progress, total);
    end
    if progress.terminal
      fprintf('\n');
    end
  end
end

function text = timeText(seconds)
  if seconds < 60
    text = sprintf('%.0f s', seconds);
  elseif seconds < 3600
    text = sprintf('%d min %02d s', floor(seconds / 60), round(mod(seconds, 60)));
  else
    text = sprintf('%d h %02d min', floor(seconds / 3600), round(mod(seconds, 3600) / 60));
  end
end

% ---- host ----------------------------------------------------------------------

function tf = isOctave()
  tf = exist('OCTAVE_VERSION', 'builtin') ~= 0;
end

function pid = processId()
  if isOctave()
    pid = getpid();
  else
    pid = feature('getpid');
  end
end

%!function folder = makeImages(count, side)
%!  % count gray PNG files of side-by-side pixels, im01.png, im02.png, ...
%!  folder = tempname();
%!  mkdir(folder);
%!  rand('state', count);
%!  for k = 1:count
%!    imwrite(uint8(255 * rand(side + k)), fullfile(folder, sprintf('im%02d.png', k)));
%!  end
%!endfunction

%!function same = sameBits(a, b)
%!  % Same class, size and bits, through structs and cells.
%!  same = strcmp(class(a), class(b)) && isequal(size(a), size(b));
%!  if ! same
%!    return;
%!  elseif isstruct(a)
%!    same = isequal(fieldnames(a), fieldnames(b)) && sameBits(struct2cell(a), struct2cell(b));
%!  elseif iscell(a)
%!    for i = 1:numel(a)
%!      same = same && sameBits(a{i}, b{i});
%!    end
%!  elseif ischar(a)
%!    same = strcmp(a, b);
%!  else
%!    same = isequal(typecast(double(a(:)), 'uint64'), typecast(double(b(:)), 'uint64'));
%!  end
%!endfunction

%!function removeFolder(folder)
%!  confirm_recursive_rmdir(false, 'local');
%!  rmdir(folder, 's');
%!endfunction

%!test  # in one process and in three: each result is the pipeline's on the image read as im2double does
%! folder = makeImages(5, 20);
%! unwind_protect
%!   for processes = [0, 3]
%!     out = fullfile(folder, sprintf('out%d', processes));
%!     s = mapmexBatch(folder, out, 'processes', processes, 'progress', false);
%!     assert(size(s), [1, 5]);
%!     for k = 1:5
%!       file = fullfile(folder, sprintf('im%02d.png', k));
%!       expected = mapmexBatchPipeline(double(imread(file)) / 255);
%!       assert(s(k).file, file);
%!       assert(s(k).output, fullfile(out, sprintf('im%02d.mat', k)));
%!       assert({s(k).status, s(k).identifier, s(k).attempts}, {'done', '', 1});
%!       assert(sameBits(s(k).peaks, expected.peaks));
%!       assert(sameBits(orderfields(load(s(k).output)), orderfields(expected)));
%!     end
%!   end
%!   assert(isempty(dir(fullfile(out, '.*partial*'))));
%! unwind_protect_cleanup
%!   removeFolder(folder);
%! end_unwind_protect

%!test  # an RGB file is the mean of its channels; a 16-bit file is scaled by 65535; a .mat is taken as it is
%! folder = tempname();
%! mkdir(folder);
%! unwind_protect
%!   gray = uint16(reshape(mod((0:30 * 40 - 1) * 977, 65536), 30, 40));
%!   imwrite(gray, fullfile(folder, 'a.png'));
%!   imwrite(cat(3, gray, gray, gray), fullfile(folder, 'b.png'));
%!   A = rand(25);
%!   save('-v7', fullfile(folder, 'c.mat'), 'A');
%!   s = mapmexBatch({fullfile(folder, 'b.png'), fullfile(folder, 'a.png'), fullfile(folder, 'c.mat')}, ...
%!                   fullfile(folder, 'out'), 'processes', 2, 'progress', false);
%!   expected = mapmexBatchPipeline(double(gray) / 65535);
%!   assert(sameBits(orderfields(load(s(1).output)), orderfields(expected)));
%!   assert(sameBits(orderfields(load(s(2).output)), orderfields(expected)));
%!   assert(sameBits(orderfields(load(s(3).output)), orderfields(mapmexBatchPipeline(A))));
%! unwind_protect_cleanup
%!   removeFolder(folder);
%! end_unwind_protect

%!test  # an unreadable file and a refused image are recorded, the others done; a second run does only those
%! folder = makeImages(3, 20);
%! unwind_protect
%!   fid = fopen(fullfile(folder, 'im00.png'), 'w');
%!   fputs(fid, 'not an image');
%!   fclose(fid);
%!   Z = complex(rand(20), 1);
%!   save('-v7', fullfile(folder, 'im99.mat'), 'Z');
%!   out = fullfile(folder, 'out');
%!   for processes = [0, 2]
%!     s = mapmexBatch(folder, out, 'processes', processes, 'progress', false);
%!     assert({s.status}, {'failed', 'done', 'done', 'done', 'failed'});
%!     assert({s([1 5]).identifier}, {'mapmex:mapmexBatch:unreadable', 'mapmex:pyrHalve:notRealDouble'});
%!     assert(! isempty(strfind(s(1).message, 'im00.png')));
%!     assert(! exist(s(1).output, 'file') && ! exist(s(5).output, 'file'));
%!     again = mapmexBatch(folder, out, 'processes', processes, 'progress', false);
%!     assert({again.status}, {'failed', 'skipped', 'skipped', 'skipped', 'failed'});
%!     assert(sameBits({again(2:4).peaks}, {s(2:4).peaks}));
%!     removeFolder(out);
%!   end
%! unwind_protect_cleanup
%!   removeFolder(folder);
%! end_unwind_protect

%!test  # a result whose writing fails halfway leaves no result file: the next run tries it again
%! folder = makeImages(2, 11);
%! unwind_protect
%!   % A MAT file cannot hold a function handle: save fails after the matrix.
%!   unwritable = @(A) struct('big', rand(300), 'handle', {{@sin}});
%!   for processes = [0, 2]
%!     out = fullfile(folder, sprintf('out%d', processes));
%!     warning('off', 'all', 'local');
%!     s = mapmexBatch(folder, out, 'pipeline', unwritable, 'processes', processes, 'progress', false);
%!     assert({s.status}, {'failed', 'failed'});
%!     assert(! exist(s(1).output, 'file') && ! exist(s(2).output, 'file'));
%!     assert(isempty(dir(fullfile(out, '.*partial*'))));
%!     s = mapmexBatch(folder, out, 'processes', processes, 'progress', false);
%!     assert({s.status}, {'done', 'done'});
%!   end
%! unwind_protect_cleanup
%!   removeFolder(folder);
%! end_unwind_protect

%!test  # shards: [i, n] takes files i, i+n, ...; 'slurm' reads the job array's task id and count
%! folder = makeImages(7, 12);
%! unwind_protect
%!   out = fullfile(folder, 'out');
%!   s = mapmexBatch(folder, out, 'shard', [2, 3], 'processes', 0, 'progress', false);
%!   assert({s.file}, cellfun(@(k) fullfile(folder, sprintf('im%02d.png', k)), {2, 5}, 'UniformOutput', false));
%!   names = {'SLURM_ARRAY_TASK_ID', 'SLURM_ARRAY_TASK_COUNT', 'SLURM_ARRAY_TASK_MIN', 'SLURM_ARRAY_TASK_MAX'};
%!   saved = cellfun(@getenv, names, 'UniformOutput', false);
%!   unwind_protect
%!     cellfun(@unsetenv, names);
%!     setenv('SLURM_ARRAY_TASK_ID', '7'); setenv('SLURM_ARRAY_TASK_MIN', '5'); setenv('SLURM_ARRAY_TASK_MAX', '8');
%!     s = mapmexBatch(folder, out, 'shard', 'slurm', 'processes', 0, 'progress', false);
%!     assert({s.file}, {fullfile(folder, 'im03.png'), fullfile(folder, 'im07.png')});
%!     assert({s.status}, {'done', 'done'});
%!     setenv('SLURM_ARRAY_TASK_ID', '0'); setenv('SLURM_ARRAY_TASK_COUNT', '3'); unsetenv('SLURM_ARRAY_TASK_MIN');
%!     s = mapmexBatch(folder, out, 'shard', 'slurm', 'processes', 2, 'progress', false);
%!     assert({s.status}, {'done', 'done', 'skipped'});   % files 1, 4, 7
%!     whole = mapmexBatch(folder, out, 'processes', 0, 'progress', false);
%!     assert({whole.status}, {'skipped', 'skipped', 'skipped', 'skipped', 'skipped', 'done', 'skipped'});
%!   unwind_protect_cleanup
%!     for i = 1:numel(names)
%!       if isempty(saved{i}), unsetenv(names{i}); else, setenv(names{i}, saved{i}); end
%!     end
%!   end_unwind_protect
%! unwind_protect_cleanup
%!   removeFolder(folder);
%! end_unwind_protect

%!test  # a pipeline of one's own, an anonymous function with captured data included, crosses to the workers
%! folder = makeImages(3, 11);
%! unwind_protect
%!   offset = 1000;
%!   own = @(A) struct('peaks', [offset, numel(A), sum(A(:))], 'top', max(A(:)));
%!   for processes = [0, 2]
%!     out = fullfile(folder, sprintf('out%d', processes));
%!     s = mapmexBatch(folder, out, 'pipeline', own, 'processes', processes, 'progress', false);
%!     for k = 1:3
%!       A = double(imread(s(k).file)) / 255;
%!       assert(sameBits(s(k).peaks, [1000, numel(A), sum(A(:))]));
%!       assert(sameBits(orderfields(load(s(k).output)), orderfields(own(A))));
%!     end
%!   end
%!   s = mapmexBatch(folder, fullfile(folder, 'out3'), 'pipeline', @(A) A, 'processes', 2, 'progress', false);
%!   assert(unique({s.identifier}), {'mapmex:mapmexBatch:notStruct'});
%! unwind_protect_cleanup
%!   removeFolder(folder);
%! end_unwind_protect

%!test  # progress: done of total and the rate, or nothing
%! folder = makeImages(3, 11);
%! unwind_protect
%!   shown = evalc("mapmexBatch(folder, fullfile(folder, 'a'), 'processes', 0);");
%!   assert(! isempty(regexp(shown, 'mapmexBatch: 3 of 3 images, [0-9.]+ images/s, 0 s left', 'once')));
%!   shown = evalc("mapmexBatch(folder, fullfile(folder, 'b'), 'processes', 2, 'progress', false);");
%!   assert(shown, '');
%! unwind_protect_cleanup
%!   removeFolder(folder);
%! end_unwind_protect

%!error id=mapmex:mapmexBatch:notEnoughInputs mapmexBatch({})
%!error id=mapmex:mapmexBatch:badOption mapmexBatch({}, tempdir(), 'threads', 2)
%!error id=mapmex:mapmexBatch:badOption mapmexBatch({}, tempdir(), 'processes', -1)
%!error id=mapmex:mapmexBatch:badOption mapmexBatch({}, tempdir(), 'format', '-v73')
%!error id=mapmex:mapmexBatch:badShard mapmexBatch({}, tempdir(), 'shard', [3, 2])
%!error id=mapmex:mapmexBatch:badFiles mapmexBatch(3, tempdir())
%!error id=mapmex:mapmexBatch:sameName mapmexBatch({'x/a.png', 'y/a.tif'}, tempdir())

%!demo
%! % Four generated images in a temporary folder, two worker processes: the
%! % summary holds each image's peak statistics; the results are in out/.
%! folder = tempname(); mkdir(folder);
%! for k = 1:4
%!   [x, y] = meshgrid(1:256);
%!   imwrite(uint8(127 + 120 * sin(x / (9 + k)) .* cos(y / 13)), fullfile(folder, sprintf('im%d.png', k)));
%! end
%! summary = mapmexBatch(folder, fullfile(folder, 'out'), 'processes', 2, 'progress', false);
%! for s = summary
%!   [~, name] = fileparts(s.file);
%!   printf('%s: %s, peaks mean %.4f, count %d, sum %.2f\n', name, s.status, s.peaks);
%! end
%! confirm_recursive_rmdir(false, 'local'); rmdir(folder, 's');
