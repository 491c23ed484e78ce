% Side-by-side timings in Octave: each mapmex function against the vectorised
% Octave code a user would write instead, on the same inputs.
%
%   octave-cli --norc --no-history bench/octave/compare.m [moduleDir [outputFile]]
%
% moduleDir holds the built modules (default build/mex), outputFile receives
% the markdown table (default build/bench/octave.md); both are relative to the
% current folder when given, to the repository when not. Every row first
% checks that both sides give the same result (bit for bit where the two
% definitions agree, within a stated tolerance where the Octave code adds in
% another order), then times both sides, alternating, as the median of 5 runs
% of a loop lasting at least 0.2 s. The ratio is the Octave time divided by
% the mapmex time: above 1, mapmex is faster. A failed check is printed in the
% table and makes the script exit with an error once the table is written.
1;

function t = secondsPerCall(f, nout, calls)
  % Mean seconds per call of f over calls calls, each asking for nout outputs
  % (0 for the in-place functions, which refuse to return anything).
  out = cell(1, max(nout, 1));
  start = tic;
  if nout == 0
    for i = 1:calls
      f();
    end
  else
    for i = 1:calls
      [out{1:nout}] = f();
    end
  end
  t = toc(start) / calls;
end

function calls = loopLength(f, nout, minSeconds)
  % How many calls make a loop of at least minSeconds. The first call loads
  % the module and touches the data; growing loops keep tiny calls from being
  % sized by one noisy measurement.
  secondsPerCall(f, nout, 1);
  calls = 1;
  do
    t = secondsPerCall(f, nout, calls);
    enough = t * calls >= minSeconds / 4;
    if ! enough
      calls *= 4;
    end
  until enough
  calls = max(1, ceil(minSeconds / t));
end

function [tMapmex, tOctave] = sideBySide(fMapmex, noutMapmex, fOctave, noutOctave)
  % Median seconds per call of each side; runs alternate so that both sides
  % see the same machine state. An empty fOctave times mapmex alone.
  runs = 5;
  minSeconds = 0.2;
  callsMapmex = loopLength(fMapmex, noutMapmex, minSeconds);
  haveOctave = ! isempty(fOctave);
  if haveOctave
    callsOctave = loopLength(fOctave, noutOctave, minSeconds);
  end
  tm = zeros(1, runs);
  to = NaN(1, runs);
  for r = 1:runs
    tm(r) = secondsPerCall(fMapmex, noutMapmex, callsMapmex);
    if haveOctave
      to(r) = secondsPerCall(fOctave, noutOctave, callsOctave);
    end
  end
  tMapmex = median(tm);
  tOctave = median(to);
end

function same = sameBits(a, b)
  % Same size and the same 64-bit patterns (signed zeros and NaN payloads count).
  same = isequal(size(a), size(b)) && isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
end

function [ok, text] = matchWithin(a, b, tol, why)
  % Bit-identical, or else the largest difference relative to the largest
  % magnitude in b, against tol.
  if sameBits(a, b)
    ok = true;
    text = 'bit-identical';
  elseif ! isequal(size(a), size(b))
    ok = false;
    text = sprintf('MISMATCH: sizes %s and %s', mat2str(size(a)), mat2str(size(b)));
  else
    scale = max(abs(b(:)));
    if scale == 0
      scale = 1;
    end
    worst = max(abs(a(:) - b(:))) / scale;
    ok = worst <= tol;
    text = sprintf('max rel. diff %.1e (tol %.0e; %s)', worst, tol, why);
    if ! ok
      text = ['MISMATCH: ' text];
    end
  end
end

function [ok, text] = matchExact(a, b)
  ok = sameBits(a, b);
  if ok
    text = 'bit-identical';
  else
    text = 'MISMATCH: results differ';
  end
end

function V = octaveWindowVariance(A, w)
  % Window sums of A and A.^2 and the count of in-image positions by
  % convolution with a box clipped at the borders, then the one-pass formula.
  box = ones(w);
  S1 = conv2(A, box, 'same');
  S2 = conv2(A .^ 2, box, 'same');
  K = conv2(ones(size(A)), box, 'same');
  m = S1 ./ K;
  V = (S2 - (K .* m) .* m) ./ K;
end

function [m, n, s] = octavePeakStats(A, t)
  % The interior compared with its four shifted neighbours.
  c = A(2:end-1, 2:end-1);
  isPeak = c >= t & c >= A(1:end-2, 2:end-1) & c >= A(3:end, 2:end-1) ...
           & c >= A(2:end-1, 1:end-2) & c >= A(2:end-1, 3:end);
  peaks = c(isPeak);
  n = numel(peaks);
  s = sum(peaks);
  if s > 0
    m = s / n;
  else
    m = 0;
  end
end

function Z = kernelAndFreshResult(A, w)
  % windowVariance of an image whose map stays under 32 MiB, then a fresh
  % 2048x2048 result: the two costs a 2048x2048 call cannot do without.
  windowVariance(A, w);
  Z = zeros(2048);
end

function B = octavePyrHalve(A)
  % The binomial kernel along the rows, every second column kept, then along
  % the columns, every second row kept. conv2's full result puts the taps of
  % output k on samples 2k-3 .. 2k+2 at position 2k+2.
  f = [1 5 10 10 5 1] / 32;
  h = floor(columns(A) / 2);
  T = conv2(A, f);
  T = T(:, 4:2:2 * h + 2);
  h = floor(rows(A) / 2);
  B = conv2(T, f.');
  B = B(4:2:2 * h + 2, :);
end

function [ok, text] = pyramidDifference(B, R)
  % Sizes must agree. Inside the two-sample border both sides apply the same
  % weights, mapmex through single precision and R in double; at the border
  % R pads with zeros where pyrHalve drops the outside taps and rescales.
  ok = isequal(size(B), size(R));
  if ! ok
    text = sprintf('MISMATCH: sizes %s and %s', mat2str(size(B)), mat2str(size(R)));
    return;
  end
  inner = abs(B(3:end-2, 3:end-2) - R(3:end-2, 3:end-2));
  edge = abs(B - R);
  edge(3:end-2, 3:end-2) = 0;
  % Two roundings to single precision: well under 1e-6 of values in [0, 1].
  ok = max(inner(:)) <= 1e-6;
  text = sprintf(['sizes agree (%dx%d); inside: max abs. diff %.1e (single precision against double); ' ...
                  'border rows and columns: up to %.2g (zero padding instead of rescaled weights)'], ...
                 rows(B), columns(B), max(inner(:)), max(edge(:)));
  if ! ok
    text = ['MISMATCH: ' text];
  end
end

function B = freshCopy(A)
  % A matrix with data of its own: the in-place functions must not write
  % into a buffer that the reference inputs share.
  B = A;
  B(1) = A(1);
end

function text = formatMs(seconds)
  % Milliseconds to three significant figures, without an exponent.
  if isnan(seconds)
    text = '-';
    return;
  end
  ms = 1e3 * seconds;
  digits = max(0, 2 - floor(log10(ms)));
  text = sprintf('%.*f', digits, ms);
end

function text = formatRatio(ratio)
  if isnan(ratio)
    text = '-';
  elseif ratio >= 10
    text = sprintf('%.1fx', ratio);
  elseif ratio >= 0.01
    text = sprintf('%.2fx', ratio);
  else
    text = sprintf('%.2gx', ratio);
  end
end

function results = addRow(results, fn, input, code, checkOk, checkText, tMapmex, tOctave, target, targetText)
  results(end + 1) = struct('fn', fn, 'input', input, 'code', code, 'checkOk', checkOk, ...
                         'checkText', checkText, 'tMapmex', tMapmex, 'tOctave', tOctave, ...
                         'target', target, 'targetText', targetText);
end

function model = cpuModel()
  model = '';
  [fid, ~] = fopen('/proc/cpuinfo', 'r');
  if fid < 0
    return;
  end
  line = fgetl(fid);
  while ischar(line)
    if strncmp(line, 'model name', 10)
      model = strtrim(line(find(line == ':', 1) + 1:end));
      break;
    end
    line = fgetl(fid);
  end
  fclose(fid);
end

% ---- Arguments and modules ------------------------------------------------------

here = fileparts(mfilename('fullpath'));
root = fullfile(here, '..', '..');
args = argv();
moduleDir = fullfile(root, 'build', 'mex');
outputFile = fullfile(root, 'build', 'bench', 'octave.md');
if numel(args) >= 1, moduleDir = args{1}; end
if numel(args) >= 2, outputFile = args{2}; end
addpath(moduleDir);

% The modules of modules.txt with kernels (not those marked host-only).
listed = fileread(fullfile(root, 'modules.txt'));
modules = setdiff(regexp(listed, '^[A-Za-z]\w*', 'match', 'lineanchors'), ...
                  regexp(listed, '^[A-Za-z]\w*(?=[ \t]+host-only)', 'match', 'lineanchors'), 'stable');
missing = modules(cellfun(@(fn) exist(fn) != 3, modules));
if ! isempty(missing)
  error('compare: no built module for %s in %s: build the Octave modules first', ...
        strjoin(missing, ', '), moduleDir);
end

rand('state', 20240607);
results = struct('fn', {}, 'input', {}, 'code', {}, 'checkOk', {}, 'checkText', {}, ...
                 'tMapmex', {}, 'tOctave', {}, 'target', {}, 'targetText', {});
printf('timing the eight mapmex functions against Octave code (under a minute)\n');

% ---- pyrHalve -------------------------------------------------------------------
% The Octave side is the code the help text leads to: the six-tap kernel
% along the columns and along the rows with conv2, every second sample kept,
% in double precision with conv2's zero padding at the borders. It is a
% timing comparison: the check says how far apart the two results are.
A = rand(2048);
[ok, check] = pyramidDifference(pyrHalve(A), octavePyrHalve(A));
[tm, to] = sideBySide(@() pyrHalve(A), 1, @() octavePyrHalve(A), 1);
results = addRow(results, 'pyrHalve', '2048x2048', ...
                 ['`f = [1 5 10 10 5 1] / 32`, `conv2(A, f)` along the rows, every second column kept, ' ...
                  'then `conv2(T, f.'')` along the columns, every second row kept'], ...
                 ok, check, tm, to, 20, 'at least 20x');
clear A;

% ---- windowVariance -------------------------------------------------------------
A = rand(1024);
w = 5;
[ok, check] = matchWithin(windowVariance(A, w), octaveWindowVariance(A, w), 1e-12, 'conv2 sums in another order');
[tm, to] = sideBySide(@() windowVariance(A, w), 1, @() octaveWindowVariance(A, w), 1);
results = addRow(results, 'windowVariance', '1024x1024, w = 5', ...
                 ['`conv2(X, ones(5), ''same'')` of A, A.^2 and ones(size(A)) (the count), ' ...
                  'then the same one-pass formula'], ok, check, tm, to, 10, 'at least 10x');
% 2048x2048: a result of exactly 32 MiB, the size from which glibc serves
% every block from fresh memory. The reference is the kernel's time plus
% the cost of a fresh result of that size: windowVariance of the image less
% its last row (2047x2048, a result just under 32 MiB, whose memory glibc
% reuses from call to call) plus zeros(2048). At most 1.3 times that is the
% target, a ratio of at least 1/1.3.
A = rand(2048);
shorter = A(1:end-1, :);
V = windowVariance(A, w);
ok = sameBits(windowVariance(shorter, w)(1:end-2, :), V(1:end-3, :));
if ok
  check = 'rows 1-2045 of the 2047-row map bit-identical with the 2048-row map (the same windows)';
else
  check = 'MISMATCH: rows 1-2045 of the 2047-row map differ from the 2048-row map';
end
[tm, to] = sideBySide(@() windowVariance(A, w), 1, @() kernelAndFreshResult(shorter, w), 1);
results = addRow(results, 'windowVariance', '2048x2048, w = 5', ...
                 ['reference, not a formulation: `windowVariance(A(1:end-1, :), 5)` (2047x2048, ' ...
                  'a result under 32 MiB: about the kernel''s time) plus `zeros(2048)`, in one timed call'], ...
                 ok, check, tm, to, 1 / 1.3, 'mapmex at most 1.3x of the reference (ratio at least 0.77x)');
clear A shorter V;

% ---- peakStats ------------------------------------------------------------------
% Random values make about a fifth of the map peaks, in no pattern; a smoothed
% map has fewer peaks, in runs. The time of the mapmex side depends on which.
noise = rand(2048);
maps = {noise, '2048x2048 random, t = 0.5';
        conv2(noise, ones(7) / 49, 'same'), '2048x2048 random smoothed by a 7x7 box, t = 0.5'};
t = 0.5;
for i = 1:rows(maps)
  [A, label] = maps{i, :};
  [m1, n1, s1] = peakStats(A, t);
  [m2, n2, s2] = octavePeakStats(A, t);
  [ok, check] = matchWithin([s1 m1], [s2 m2], 1e-12, 'summed in another order');
  check = sprintf('count equal (%d); sum and mean: %s', n1, check);
  if n1 != n2
    ok = false;
    check = sprintf('MISMATCH: counts %d and %d', n1, n2);
  end
  [tm, to] = sideBySide(@() peakStats(A, t), 3, @() octavePeakStats(A, t), 3);
  results = addRow(results, 'peakStats', label, ...
                   ['the interior `c = A(2:end-1, 2:end-1)` against its four shifted neighbours ' ...
                    '(`c >= A(1:end-2, 2:end-1) & ...`), then `numel`, `sum` and the mean'], ...
                   ok, check, tm, to, 5, 'at least 5x');
end
clear noise maps A;

% ---- pairLinks ------------------------------------------------------------------
% The target W is allocated once, outside the timed loop, as a user would.
n = 2048;
v = rand(n, 1);
F = rand(n);
W = zeros(n);
pairRules = {2, '`abs(v - v.'') .* F`', @() abs(v - v.') .* F, 3, 'at least 3x';
             1, '`F .* v`', @() F .* v, NaN, 'none (extra row)';
             4, '`F ./ (abs(v - v.'') + 1e-12)`', @() F ./ (abs(v - v.') + 1e-12), NaN, 'none (extra row)'};
for i = 1:rows(pairRules)
  [rule, code, octaveCode, target, targetText] = pairRules{i, :};
  pairLinks(v, F, W, rule);
  [ok, check] = matchExact(W, octaveCode());
  [tm, to] = sideBySide(@() pairLinks(v, F, W, rule), 0, octaveCode, 1);
  results = addRow(results, 'pairLinks', sprintf('n = %d, rule %d', n, rule), code, ok, check, tm, to, target, targetText);
end
clear v F W octaveCode pairRules;

% ---- sumToOne -------------------------------------------------------------------
% Timed in place on a matrix of its own, again and again: its columns stay
% positive and sum to about 1, so every call divides finite values.
A = rand(2048) + 0.5;
S = freshCopy(A);
sumToOne(S);
[ok, check] = matchExact(S, A ./ sum(A, 1));
[tm, to] = sideBySide(@() sumToOne(S), 0, @() A ./ sum(A, 1), 1);
results = addRow(results, 'sumToOne', '2048x2048, in place: `sumToOne(A)`', '`A ./ sum(A, 1)`', ok, check, tm, to, 1, 'no slower (1x)');
% The value form returns a new matrix, as the Octave code does: 8 MiB
% (1024x1024) and 32 MiB (2048x2048), both sides of the size from which
% glibc serves every block from fresh memory.
for side = [1024 2048]
  A = rand(side) + 0.5;
  [ok, check] = matchExact(sumToOne(A), A ./ sum(A, 1));
  [tm, to] = sideBySide(@() sumToOne(A), 1, @() A ./ sum(A, 1), 1);
  results = addRow(results, 'sumToOne', sprintf('%dx%d, value form: `B = sumToOne(A)`', side, side), ...
                   '`A ./ sum(A, 1)`', ok, check, tm, to, 1, 'no slower (1x)');
end
clear A S;

% ---- stackFlatten ---------------------------------------------------------------
% 8 maps in 1024x1024 slots: map 1 fills its slot and sets the slot shape, the
% others are smaller. The mask is built once, outside the timed loop. The
% same shapes halved, in 512x512 slots, give a result under 32 MiB (11 MB;
% the full size gives 46 MB), the two sides of the size from which glibc
% serves every block from fresh memory.
fullSizes = [1024 1024; 1024 1000; 997 1024; 900 800; 777 1023; 1024 513; 640 480; 301 1024];
for slot = [512 1024]
  sizes = ceil(fullSizes * slot / 1024);
  stack = rand(slot, slot, rows(sizes));
  mask = false(size(stack));
  for k = 1:rows(sizes)
    mask(1:sizes(k, 1), 1:sizes(k, 2), k) = true;
  end
  [ok, check] = matchExact(stackFlatten(stack, sizes), stack(mask));
  [tm, to] = sideBySide(@() stackFlatten(stack, sizes), 1, @() stack(mask), 1);
  results = addRow(results, 'stackFlatten', sprintf('8 maps, up to %dx%d, in %dx%d slots (%.1fM values)', ...
                                                    slot, slot, slot, slot, nnz(mask) / 1e6), ...
                   '`stack(mask)`, the mask built once outside the loop', ok, check, tm, to, 1, 'no slower (1x)');
end
% For scale: a mapmex call that only copies as many values into a new result
% costs about as much, which shows what returning a result of this size
% costs in this host.
n = nnz(mask);
[ok, check] = matchExact(gridReshape(stack, [n 1]), stack(1:n)');
check = ['copies the same number of values; ' check ' with `stack(1:n)`'];
[tm, to] = sideBySide(@() stackFlatten(stack, sizes), 1, @() gridReshape(stack, [n 1]), 1);
results = addRow(results, 'stackFlatten', sprintf('as above, against a bare copy of %.1fM values through the host', n / 1e6), ...
                 '`gridReshape(stack, [n 1])`, a mapmex call that only copies', ok, check, tm, to, NaN, ...
                 'none (extra row: the host''s cost of a result this large)');
clear stack mask n;

% ---- binSpread ------------------------------------------------------------------
K = 1e6;
bins = 256;
values = rand(K, 1);
first = floor(rand(K, 1) * bins);
second = floor(rand(K, 1) * bins);
counts = ones(K, 1);
table = [zeros(K, 1), counts, first];
[ok, check] = matchWithin(binSpread(values, table, bins), accumarray(first + 1, values ./ counts, [bins 1]), ...
                          1e-12, 'added in another order');
[tm, to] = sideBySide(@() binSpread(values, table, bins), 1, @() accumarray(first + 1, values ./ counts, [bins 1]), 1);
results = addRow(results, 'binSpread', 'K = 1e6 values, B = 256, one bin each', ...
                 '`accumarray(bins + 1, values ./ counts, [B 1])`', ok, check, tm, to, 2, 'at least 2x');
% Two bins per value: a user lists every (bin, share) pair and accumulates them.
counts = 2 * ones(K, 1);
table = [zeros(K, 1), counts, first, second];
twoBins = @() accumarray([first; second] + 1, repmat(values ./ counts, 2, 1), [bins 1]);
[ok, check] = matchWithin(binSpread(values, table, bins), twoBins(), 1e-12, 'added in another order');
[tm, to] = sideBySide(@() binSpread(values, table, bins), 1, twoBins, 1);
results = addRow(results, 'binSpread', 'K = 1e6 values, B = 256, two bins each', ...
                 '`accumarray([b1; b2] + 1, repmat(values ./ counts, 2, 1), [B 1])`', ok, check, tm, to, NaN, ...
                 'none (extra row)');
clear values first second counts table twoBins;

% ---- gridReshape ----------------------------------------------------------------
M = 2048;
N = 2048;
x = rand(M * N + 12345, 1);
[ok, check] = matchExact(gridReshape(x, [M N]), reshape(x(1:M * N), M, N));
[tm, to] = sideBySide(@() gridReshape(x, [M N]), 1, @() reshape(x(1:M * N), M, N), 1);
results = addRow(results, 'gridReshape', sprintf('%dx%d from %d values', M, N, numel(x)), ...
                 '`reshape(x(1:M*N), M, N)`', ok, check, tm, to, NaN, ...
                 'none: Octave''s reshape of a leading range shares the data instead of copying it');
clear x;

% ---- The table ------------------------------------------------------------------
lines = {};
lines{end + 1} = sprintf(['Octave side by side: the time of the Octave code divided by the time of the ' ...
                          'mapmex function (above 1, mapmex is faster); median of 5 runs of loops of at ' ...
                          'least 0.2 s, both sides alternating in one run.']);
machine = cpuModel();
if isempty(machine)
  machine = computer();
end
lines{end + 1} = sprintf('Octave %s on %s, %s.', version(), machine, datestr(now(), 'yyyy-mm-dd HH:MM'));
lines{end + 1} = ['Command: `octave-cli --norc --no-history bench/octave/compare.m' sprintf(' %s', args{:}) '`'];
lines{end + 1} = '';
lines{end + 1} = '| function | input | Octave code | same result | mapmex (ms) | Octave (ms) | ratio | target | met |';
lines{end + 1} = '|---|---|---|---|---:|---:|---:|---|---|';
for i = 1:numel(results)
  r = results(i);
  ratio = r.tOctave / r.tMapmex;
  if isnan(r.target) || isnan(ratio)
    met = '-';
  elseif ratio >= r.target
    met = 'yes';
  else
    met = 'no';
  end
  lines{end + 1} = sprintf('| %s | %s | %s | %s | %s | %s | %s | %s | %s |', r.fn, r.input, r.code, ...
                           r.checkText, formatMs(r.tMapmex), formatMs(r.tOctave), formatRatio(ratio), ...
                           r.targetText, met);
end
text = [strjoin(lines, "\n") "\n"];
printf('\n%s', text);

outputFolder = fileparts(outputFile);
if ! isempty(outputFolder) && ! exist(outputFolder, 'dir')
  mkdir(outputFolder);
end
fid = fopen(outputFile, 'w');
if fid < 0
  error('compare: cannot write %s', outputFile);
end
fputs(fid, text);
fclose(fid);
printf('\nwrote %s\n', outputFile);

failed = {results(! [results.checkOk]).fn};
if ! isempty(failed)
  error('compare: mapmex and the Octave code disagree for %s', strjoin(unique(failed), ', '));
end
