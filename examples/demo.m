% mapmex demo: the functions working together on a synthetic image.
%
%   octave-cli examples/demo.m [moduleDir [outputDir]]
%
% Writes its pictures as PNG files into outputDir (default build/demo).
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

here = fileparts(mfilename('fullpath'));
args = argv();
moduleDir = fullfile(here, '..', 'build', 'mex');
outputDir = fullfile(here, '..', 'build', 'demo');
if numel(args) >= 1, moduleDir = args{1}; end
if numel(args) >= 2, outputDir = args{2}; end
addpath(moduleDir);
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

% One picture: level 0 on the left, the coarser levels stacked on its right.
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
printf('  wrote %s\n', pyramidFile);
