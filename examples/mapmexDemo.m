% mapmex demo: the eight functions working together on a synthetic image.
%
%   octave-cli examples/mapmexDemo.m [moduleDir [outputDir]]  (make demo runs this)
%   run examples/mapmexDemo.m                                 (inside Octave, from the tree)
%
% Inside Octave the modules already on the path are used (a loaded package,
% or a folder added by hand); otherwise build/mex of this tree is added. The
% pictures go to build/demo of this tree.
% Builds a four-level pyramid (pyrHalve), a variance map (windowVariance) and
% its peak statistics (peakStats), a weight matrix between the strongest
% peaks (pairLinks) normalised column by column (sumToOne), the pyramid
% levels flattened from a padded stack (stackFlatten) and laid back out
% (gridReshape), and a histogram of the variance map (binSpread). Writes
% build/demo/pyramid.png and build/demo/demo.png, a picture of the whole run.
1;

function t = timePerCall(f, minSeconds)
  % Seconds per call of f, repeated until minSeconds have passed.
  calls = 0;
  start = tic;
  do
    f();
    calls++;
  until toc(start) >= minSeconds
  t = toc(start) / calls;
end

function img = syntheticScene(n)
  % A scene with straight edges, soft blobs and a fine texture, in [0, 1].
  [x, y] = meshgrid(linspace(0, 1, n));
  img = 0.15 + 0.1 * (x > 0.55);                                  % a vertical edge
  img += 0.25 * (abs(x - 0.3) < 0.12 & abs(y - 0.7) < 0.18);      % a bright rectangle
  img += 0.2 * ((x - y) > 0.35);                                  % a diagonal edge
  blobs = [0.25 0.25 0.05; 0.7 0.3 0.08; 0.8 0.75 0.04; 0.45 0.5 0.03; 0.15 0.85 0.06];
  for b = blobs'
    img += 0.45 * exp(-((x - b(1)).^2 + (y - b(2)).^2) / (2 * b(3)^2));
  end
  img += 0.06 * sin(2 * pi * 40 * x) .* sin(2 * pi * 33 * y);     % texture
  img = min(max(img, 0), 1);
end

function rgb = gray2rgb(g)
  rgb = repmat(min(max(g, 0), 1), [1 1 3]);
end

function [rows, cols] = interiorPeaks(A, t)
  % The interior elements at or above t and not below their four edge
  % neighbours, in Octave's own terms, to mark them in the picture.
  c = A(2:end-1, 2:end-1);
  isPeak = c >= t & c >= A(1:end-2, 2:end-1) & c >= A(3:end, 2:end-1) ...
           & c >= A(2:end-1, 1:end-2) & c >= A(2:end-1, 3:end);
  [rows, cols] = find(isPeak);
  rows += 1;
  cols += 1;
end

here = fileparts(mfilename('fullpath'));
% argv() holds this script's arguments only when Octave runs it as a script
% (then its name is the program's); inside a session it holds Octave's own
% command line.
args = {};
if strcmp(program_name(), [mfilename() '.m'])
  args = argv();
end
moduleDir = fullfile(here, '..', 'build', 'mex');
outputDir = fullfile(here, '..', 'build', 'demo');
if numel(args) >= 1, moduleDir = args{1}; end
if numel(args) >= 2, outputDir = args{2}; end
if ! isempty(args) || exist('pyrHalve') != 3
  if ! exist(fullfile(moduleDir, ['pyrHalve.' mexext()]), 'file')
    error('mapmex demo: no modules in %s: run make (or mapmex_build) first, or pkg load mapmex', moduleDir);
  end
  addpath(moduleDir);
end
printf('modules from %s\n', fileparts(which('pyrHalve')));
if ! exist(outputDir, 'dir')
  mkdir(outputDir);
end

n = 512;
image = syntheticScene(n);
printf('mapmex demo: a %dx%d synthetic scene\n\n', n, n);

% ---- Pyramid -------------------------------------------------------------------
levels = {image};
printf('pyramid (pyrHalve)\n');
printf('  level 0: %4d x %-4d\n', rows(image), columns(image));
for k = 1:3
  previous = levels{k};
  levels{k + 1} = pyrHalve(previous);
  t = timePerCall(@() pyrHalve(previous), 0.2);
  printf('  level %d: %4d x %-4d  %8.3f ms per call\n', k, rows(levels{k + 1}), columns(levels{k + 1}), 1e3 * t);
end

% One picture of the levels: level 0 on the left, the coarser ones on its right.
canvas = ones(n, n + n / 2);
canvas(:, 1:n) = levels{1};
top = 1;
for k = 2:4
  level = levels{k};
  canvas(top:top + rows(level) - 1, n + 1:n + columns(level)) = level;
  top += rows(level);
end
pyramidFile = fullfile(outputDir, 'pyramid.png');
imwrite(canvas, pyramidFile);
printf('  wrote %s\n\n', pyramidFile);

% ---- Variance map and its peaks --------------------------------------------------
width = 5;
V = windowVariance(image, width);
t = timePerCall(@() windowVariance(image, width), 0.2);
printf('variance map (windowVariance, width %d): %d x %d, %.3f ms per call\n', width, rows(V), columns(V), 1e3 * t);
printf('  variance from %.3g to %.3g\n', min(V(:)), max(V(:)));

% The threshold keeps the strongest 24 peaks.
[pr, pc] = interiorPeaks(V, -Inf);
peakValues = sort(V(sub2ind(size(V), pr, pc)), 'descend');
threshold = peakValues(min(24, numel(peakValues)));
[peakMean, peakCount, peakSum] = peakStats(V, threshold);
t = timePerCall(@() peakStats(V, threshold), 0.2);
printf('peak statistics (peakStats, threshold %.4g): mean %.4g, count %d, sum %.4g, %.3f ms per call\n', ...
       threshold, peakMean, peakCount, peakSum, 1e3 * t);
[pr, pc] = interiorPeaks(V, threshold);
printf('  the same %d peaks found by Octave comparisons: %s\n\n', numel(pr), ...
       merge(numel(pr) == peakCount, 'agree', 'DISAGREE'));

% ---- Weights between the peaks ----------------------------------------------------
% Node values: the variance at each peak. Factors: closeness in the image.
% Rule 4 gives similar peaks a large weight; sumToOne makes every column a
% distribution over the other peaks (a random-walk step).
values = V(sub2ind(size(V), pr, pc));
distance = hypot(pr - pr.', pc - pc.');
factors = exp(-(distance / 100) .^ 2);
factors(logical(eye(numel(values)))) = 0;     % no link from a peak to itself
W = zeros(numel(values));
pairLinks(values, factors, W, 4);
sumToOne(W);
printf('weights between the peaks (pairLinks rule 4, then sumToOne): %d x %d\n', rows(W), columns(W));
printf('  column sums now: min %.17g, max %.17g\n', min(sum(W, 1)), max(sum(W, 1)));
[~, strongest] = max(W(:, 1));
printf('  peak 1 at (%d, %d) links most to peak %d at (%d, %d), weight %.3f\n', ...
       pr(1), pc(1), strongest, pr(strongest), pc(strongest), W(strongest, 1));
printf('  first column: %s\n\n', mat2str(W(1:min(6, end), 1).', 3));

% ---- The pyramid as one vector, and back ----------------------------------------
% The levels are padded into slots shaped like level 0; stackFlatten keeps
% only each level's own elements, and gridReshape lays one of them out again.
stack = zeros(n, n, 4);
sizes = zeros(4, 2);
for k = 1:4
  sizes(k, :) = size(levels{k});
  stack(1:sizes(k, 1), 1:sizes(k, 2), k) = levels{k};
end
flat = stackFlatten(stack, sizes);
t = timePerCall(@() stackFlatten(stack, sizes), 0.2);
printf('pyramid flattened (stackFlatten): %d values from a %dx%dx%d stack, %.3f ms per call\n', ...
       numel(flat), n, n, 4, 1e3 * t);
offset = prod(sizes(1, :));
level1 = gridReshape(flat(offset + 1:end), sizes(2, :));
printf('  level 1 laid back out (gridReshape): %d x %d, %s\n\n', rows(level1), columns(level1), ...
       merge(isequal(level1, levels{2}), 'equal to pyrHalve''s level 1', 'DIFFERENT'));

% ---- Histogram of the variance map ------------------------------------------------
% Each value goes to one of 16 bins over [0, max]; binSpread sums one share
% per value, so every bin counts its values.
bins = 16;
scaled = V(:) / max(V(:));
table = [zeros(numel(scaled), 1), ones(numel(scaled), 1), min(floor(scaled * bins), bins - 1)];
histogram = binSpread(ones(numel(scaled), 1), table, bins);
t = timePerCall(@() binSpread(ones(numel(scaled), 1), table, bins), 0.2);
printf('histogram of the variance map (binSpread, %d bins, %.3f ms per call)\n', bins, 1e3 * t);
for b = 1:bins
  printf('  %5.3f-%5.3f %7d %s\n', (b - 1) / bins, b / bins, histogram(b), ...
         repmat('#', 1, ceil(40 * log1p(histogram(b)) / log1p(max(histogram)))));
end
printf('  %d values in all\n\n', sum(histogram));

% ---- The picture ----------------------------------------------------------------
gap = 8;
panel = n;
picture = ones(2 * panel + 3 * gap, 2 * panel + 3 * gap, 3);
at = @(i) gap + (i - 1) * (panel + gap) + (1:panel);

% 1: the image.
picture(at(1), at(1), :) = gray2rgb(image);

% 2: the pyramid's coarser levels.
pyramidPanel = ones(panel);
pyramidPanel(1:256, 1:256) = levels{2};
pyramidPanel(1:128, 257:384) = levels{3};
pyramidPanel(129:192, 257:320) = levels{4};
picture(at(1), at(2), :) = gray2rgb(pyramidPanel);

% 3: the variance map (square root, for contrast) with the peaks in red.
varianceRgb = gray2rgb(sqrt(V / max(V(:))));
for i = 1:numel(pr)
  r = max(pr(i) - 3, 1):min(pr(i) + 3, n);
  c = max(pc(i) - 3, 1):min(pc(i) + 3, n);
  varianceRgb(r, c, 1) = 1;
  varianceRgb(r, c, 2:3) = 0;
end
picture(at(2), at(1), :) = varianceRgb;

% 4: the weight matrix, each weight a block, darker for a larger weight.
scale = floor(panel / rows(W));
blocks = kron(W / max(W(:)), ones(scale));
weightPanel = ones(panel);
weightPanel(1:rows(blocks), 1:columns(blocks)) = 1 - blocks;
picture(at(2), at(2), :) = gray2rgb(weightPanel);

pictureFile = fullfile(outputDir, 'demo.png');
imwrite(picture, pictureFile);
printf('picture: %s\n', pictureFile);
printf('  top left:     the %dx%d synthetic scene (edges, blobs, texture)\n', n, n);
printf('  top right:    pyramid levels 1 to 3 from pyrHalve (256, 128 and 64 square)\n');
printf('  bottom left:  windowVariance map (width %d, square root shown) with the %d peaks in red\n', width, numel(pr));
printf('  bottom right: the %dx%d weights between the peaks (pairLinks rule 4, sumToOne), darker is larger\n', ...
       rows(W), columns(W));
