% windowVariance's time against the width, on each vector path: a
% 1024x1024 image of rand, w = 5, 31, 101 and 201, best of 3 calls each.
%
%   octave-cli --norc --no-history bench/octave/window_cost.m [moduleDir]
1;
here = fileparts(mfilename('fullpath'));
args = argv();
moduleDir = fullfile(here, '..', '..', 'build', 'mex');
if ! isempty(args)
  moduleDir = args{1};
end
addpath(moduleDir);
rand('state', 1);
A = rand(1024);
widths = [5 31 101 201];
info = mapmexInfo();
printf('| w |%s\n', sprintf(' %s |', info.supported{:}));
times = zeros(numel(widths), numel(info.supported));
for j = 1:numel(info.supported)
  setenv('MAPMEX_SIMD', info.supported{j});
  for i = 1:numel(widths)
    windowVariance(A, widths(i));
    best = Inf;
    for r = 1:3
      start = tic;
      windowVariance(A, widths(i));
      best = min(best, toc(start));
    end
    times(i, j) = best;
  end
end
unsetenv('MAPMEX_SIMD');
for i = 1:numel(widths)
  printf('| %d |%s\n', widths(i), sprintf(' %.4g s |', times(i, :)));
end
