% Installs the Octave package given as the first argument with
% `pkg install -local` into a temporary prefix, with temporary local and
% global package lists, so that no package list of the machine or the user
% is read or written; loads it, checks that every function resolves to the
% installed module and answers `help`, that every in-Octave test of the tree
% is shipped, runs them as a user does (`pkg test mapmex`, then `test <fn>`
% for each function), uninstalls it, and checks that the real package lists
% are byte for byte as they were. Ends with "N passed, N failed".
%
%   octave-cli tests/octave/check_package.m build/dist/mapmex-<version>.tar.gz [fn...]
1;

function digests = listDigests(files)
  % SHA-256 of each file, or "absent".
  digests = cell(size(files));
  for i = 1:numel(files)
    if exist(files{i}, 'file')
      fid = fopen(files{i}, 'r');
      digests{i} = hash('sha256', char(fread(fid, Inf, 'uint8=>char')'));
      fclose(fid);
    else
      digests{i} = 'absent';
    end
  end
end

function n = countTests(files)
  % The test blocks of the files, as Octave's test counts them.
  n = 0;
  for i = 1:numel(files)
    n += numel(regexp(fileread(files{i}), '^%!(test|assert|error|fail|warning)\>', 'lineanchors'));
  end
end

function [passed, failed] = tally(passed, failed, ok, what, verdict)
  % One check's line, and the counts.
  printf('%-58s %s\n', what, verdict{2 - ok});
  passed += ok;
  failed += ! ok;
end

here = fileparts(mfilename('fullpath'));
root = canonicalize_file_name(fullfile(here, '..', '..'));
args = argv();
tarball = make_absolute_filename(args{1});

% The lists pkg would use without being told otherwise, and the usual ones.
guarded = unique({pkg('local_list'), pkg('global_list'), ...
                  fullfile(get_home_directory(), '.octave_packages'), ...
                  '/usr/share/octave/octave_packages'});
before = listDigests(guarded);

scratch = tempname();
mkdir(scratch);
prefix = canonicalize_file_name(scratch);
pkg('prefix', fullfile(prefix, 'share'), fullfile(prefix, 'arch'));
pkg('local_list', fullfile(prefix, 'local_packages'));
pkg('global_list', fullfile(prefix, 'global_packages'));
start = pwd();
cd(prefix);   % pkg test writes fntests.log here
pkg('install', '-local', tarball);
pkg('load', 'mapmex');

% Every module of modules.txt (the first word of each line not a comment).
names = regexp(fileread(fullfile(root, 'modules.txt')), '^[A-Za-z]\w*', 'match', 'lineanchors');
% The package must hold every module whose source is in the tree (or the
% ones named after the tarball).
if numel(args) > 1
  names = args(2:end);
else
  names = names(cellfun(@(n) exist(fullfile(root, n, [n '.cpp']), 'file') == 2, names));
end
passed = 0;
failed = 0;
for i = 1:numel(names)
  where = which(names{i});
  helpFile = fullfile(fileparts(where), [names{i} '.m']);
  helpText = evalc(sprintf('help %s', names{i}));
  ok = strncmp(where, prefix, numel(prefix)) && numel(where) > 4 && strcmp(where(end-3:end), '.mex') ...
       && ! isempty(strfind(helpText, upper(names{i})));
  [passed, failed] = tally(passed, failed, ok, [names{i} ': installed module and help'], {'ok', 'MISSING'});
  shipped = exist(helpFile, 'file') == 2 && countTests({helpFile}) > 0 ...
            && countTests({helpFile}) == countTests(glob(fullfile(here, [names{i} '*_test.m'])));
  [passed, failed] = tally(passed, failed, shipped, [names{i} ': every test of the tree shipped'], {'ok', 'NOT SHIPPED'});
end

% The batch runner, a plain function file with its tests inside.
where = which('mapmexBatch');
ok = strncmp(where, prefix, numel(prefix)) && countTests({where}) > 0 ...
     && countTests({where}) == countTests({fullfile(root, 'mapmexBatch', 'mapmexBatch.m')}) ...
     && strncmp(fileparts(which('mapmexBatchPipeline')), prefix, numel(prefix));
[passed, failed] = tally(passed, failed, ok, 'mapmexBatch: installed with its pipeline and tests', {'ok', 'MISSING'});

% The overview, the contents list and the news, from the package.
where = which('mapmex');
ok = strncmp(where, prefix, numel(prefix)) && exist(fullfile(fileparts(where), 'Contents.m'), 'file') == 2 ...
     && ! isempty(strfind(evalc('help mapmex'), 'pyrHalve       - '));
[passed, failed] = tally(passed, failed, ok, 'help mapmex: the installed overview and Contents.m', {'ok', 'MISSING'});
version = pkg('list', 'mapmex'){1}.version;
ok = strncmp(evalc('news mapmex'), ['mapmex ' version], numel(version) + 7);
[passed, failed] = tally(passed, failed, ok, ['news mapmex: begins with mapmex ' version], {'ok', 'MISSING'});

% As a user runs them. The tree's test helpers are not on the path: the
% shipped tests must carry their own.
log = evalc('pkg test mapmex');
printf('%s', log);
counts = str2double(regexp(log, 'Summary:\s+PASS\s+(\d+)\s+FAIL\s+(\d+)', 'tokens', 'once'));
ok = numel(counts) == 2 && counts(2) == 0 && counts(1) > 0;
if numel(counts) != 2
  counts = [NaN NaN];
end
suitePass = counts(1);
suiteFail = counts(2);
[passed, failed] = tally(passed, failed, ok, sprintf('pkg test mapmex: %d passed, %d failed', suitePass, suiteFail), ...
                         {'ok', 'FAILED'});
total = 0;
for name = [names, {'mapmexBatch', 'mapmexBatchPipeline'}]
  [n, count] = test(name{1}, 'quiet', stdout);
  total += count;
  [passed, failed] = tally(passed, failed, count > 0 && n == count, ...
                           sprintf('test %s: %d of %d passed', name{1}, n, count), {'ok', 'FAILED'});
end
% The overview and the contents list carry tests of their own, so that
% pkg test finds no file without tests.
folder = fileparts(which('mapmex'));
for file = {'mapmex.m', 'Contents.m'}
  [n, count] = test(fullfile(folder, file{1}), 'quiet', stdout);
  total += count;
  [passed, failed] = tally(passed, failed, count > 0 && n == count, ...
                           sprintf('test %s: %d of %d passed', file{1}, n, count), {'ok', 'FAILED'});
end
[passed, failed] = tally(passed, failed, isempty(regexp(log, '[1-9]\d* \(of \d+\) \.m files have no tests', 'once')), ...
                         'pkg test mapmex: every file has tests', {'ok', 'FILES WITHOUT TESTS'});
[passed, failed] = tally(passed, failed, total == suitePass + suiteFail, ...
                         'test <fn> ran the tests pkg test ran', {'ok', 'DIFFERENT'});

pkg('unload', 'mapmex');
% -local: as root, a plain uninstall rewrites the global list, even for a
% package the local list holds.
pkg('uninstall', '-local', 'mapmex');
gone = ! any(cellfun(@(d) strcmp(d.name, 'mapmex'), pkg('list')));
[passed, failed] = tally(passed, failed, gone, 'uninstalled', {'ok', 'NOT REMOVED'});
cd(start);
confirm_recursive_rmdir(false, 'local');
rmdir(prefix, 's');

after = listDigests(guarded);
for i = 1:numel(guarded)
  [passed, failed] = tally(passed, failed, strcmp(before{i}, after{i}), ...
                           sprintf('unchanged: %s (%s)', guarded{i}, before{i}(1:min(end, 12))), ...
                           {'ok', 'CHANGED'});
end
printf('%d passed, %d failed\n', passed, failed);
exit(failed > 0);
