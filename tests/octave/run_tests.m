% Runs the *_test.m files of this folder with Octave's own `test`, against the
% modules in the folder given as the first argument (default build/mex).
% Further arguments name modules: then only the files <module>*_test.m run.
% Ends with the line "N passed, N failed" and exits non-zero on any failure.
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
if numel(args) > 1
  files = [];
  for i = 2:numel(args)
    files = [files; dir(fullfile(here, [args{i} '*_test.m']))];
  end
else
  files = dir(fullfile(here, '*_test.m'));
end
passed = 0;
failed = 0;
for i = 1:numel(files)
  [~, name] = fileparts(files(i).name);
  [n, total] = test(fullfile(here, files(i).name), 'quiet', stdout);
  printf('%-24s %3d of %3d passed\n', name, n, total);
  passed = passed + n;
  failed = failed + (total - n);
  if total == 0
    printf('%s holds no tests\n', name);
    failed = failed + 1;
  end
end
printf('%d passed, %d failed\n', passed, failed);
exit(failed > 0);
