% Installs the Octave package given as the first argument into a temporary
% prefix, loads it, checks that every function resolves to the installed
% module and answers `help`, runs the in-Octave tests against it, and
% uninstalls it. Ends with "N passed, N failed".
1;
here = fileparts(mfilename('fullpath'));
args = argv();
tarball = make_absolute_filename(args{1});
prefix = tempname();
mkdir(prefix);
pkg('prefix', fullfile(prefix, 'share'), fullfile(prefix, 'arch'));
pkg('local_list', fullfile(prefix, 'octave_packages'));
pkg('install', tarball);
pkg('load', 'mapmex');
addpath(here);

names = {'pyrHalve', 'windowVariance', 'peakStats', 'pairLinks', 'sumToOne', ...
         'stackFlatten', 'binSpread', 'gridReshape'};
% The package must hold every module whose source is in the tree (or the
% ones named after the tarball).
root = fullfile(here, '..', '..');
if numel(args) > 1
  names = args(2:end);
else
  names = names(cellfun(@(n) exist(fullfile(root, n, [n '.cpp']), 'file') == 2, names));
end
passed = 0;
failed = 0;
for i = 1:numel(names)
  where = which(names{i});
  helpText = evalc(sprintf('help %s', names{i}));
  ok = strncmp(where, prefix, numel(prefix)) && numel(where) > 4 && strcmp(where(end-3:end), '.mex') ...
       && ! isempty(strfind(helpText, upper(names{i})));
  printf('%-16s installed module and help: %s\n', names{i}, merge(ok, 'ok', 'MISSING'));
  passed += ok;
  failed += ! ok;
end
[p, f] = run_test_files(names);
passed += p;
failed += f;
pkg('unload', 'mapmex');
pkg('uninstall', 'mapmex');
installed = pkg('list');
gone = ! any(cellfun(@(d) strcmp(d.name, 'mapmex'), installed));
printf('uninstalled: %s\n', merge(gone, 'ok', 'NOT REMOVED'));
passed += gone;
failed += ! gone;
confirm_recursive_rmdir(false, 'local');
rmdir(prefix, 's');
printf('%d passed, %d failed\n', passed, failed);
exit(failed > 0);
