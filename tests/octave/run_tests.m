% Runs the in-Octave tests against the modules in the folder given as the
% first argument (default build/mex). Further arguments name modules: then
% only their test files run. Ends with the line "N passed, N failed" and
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
[passed, failed] = run_test_files(args(2:end));
printf('%d passed, %d failed\n', passed, failed);
exit(failed > 0);
