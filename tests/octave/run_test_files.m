function [passed, failed] = run_test_files(names)
  % Runs tests/octave/<name>*_test.m for each name (every *_test.m file when
  % names is empty) with Octave's own `test`, printing a line per file.
  here = fileparts(mfilename('fullpath'));
  if isempty(names)
    files = dir(fullfile(here, '*_test.m'));
  else
    files = [];
    for i = 1:numel(names)
      files = [files; dir(fullfile(here, [names{i} '*_test.m']))];
    end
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
end
