% Runs the in-Octave tests against the modules in the folder given as the
% first argument (default build/mex), once on each vector path the modules
% were built with (mapmexInfo().compiled; MAPMEX_SIMD caps the path; a path the CPU
% lacks falls back to the next narrower one). Further arguments name modules:
% then only their test files run. Ends with the line "N passed, N failed" and
% exits non-zero on any failure.
1;
here = fileparts(mfilename('fullpath'));
args = argv();
if isempty(args)
  moduleDir = fullfile(here, '..', '..', 'build', 'mex');
else
  moduleDir = args{1};
end
addpath(moduleDir);
addpath(here);
% The paths the modules were built with, as the build reports them: a new
% target needs no edit here.
paths = mapmexInfo().compiled;
passed = 0;
failed = 0;
for i = 1:numel(paths)
  setenv('MAPMEX_SIMD', paths{i});
  printf('-- MAPMEX_SIMD=%s\n', paths{i});
  [p, f] = run_test_files(args(2:end));
  passed += p;
  failed += f;
end
unsetenv('MAPMEX_SIMD');
printf('%d passed, %d failed\n', passed, failed);
exit(failed > 0);
