% Builds every module with mapmex_build, the way a user does inside Octave,
% in a copy of the source tree, and checks its compiler lines (exact
% floating point, nothing tuned to this machine), its one line per module,
% and the modules it built, by running the in-Octave tests against them.
% Ends with "N passed, N failed".
1;
here = fileparts(mfilename('fullpath'));
root = fullfile(here, '..', '..');
% Every module of modules.txt (the first word of each line not a comment).
names = regexp(fileread(fullfile(root, 'modules.txt')), '^[A-Za-z]\w*', 'match', 'lineanchors');
copy = tempname();
mkdir(copy);
copyfile(fullfile(root, 'mapmex_build.m'), copy);
copyfile(fullfile(root, 'modules.txt'), copy);
copyfile(fullfile(root, 'compiler_flags.txt'), copy);
copyfile(fullfile(root, 'Contents.m'), copy);
copyfile(fullfile(root, 'mapmex.m'), copy);
copyfile(fullfile(root, 'common'), fullfile(copy, 'common'));
copyfile(fullfile(root, 'mapmexBatch'), fullfile(copy, 'mapmexBatch'));
for i = 1:numel(names)
  copyfile(fullfile(root, names{i}), fullfile(copy, names{i}));
end

% From inside the copy, as a user runs it; its mapmex_build is the one found.
start = pwd();
cd(copy);
log = evalc('outDir = mapmex_build(''-v'');');
cd(start);
% The project's compiler lines are those that compile one of its sources:
% Octave 11's mkoctfile --mex also compiles a small C file of its own for
% each module, with Octave's flags, and that line is none of ours.
compileLines = regexp(log, '[^\n]* -c [^\n]*', 'match');
% A source of ours is <name>/<name>.cpp.
sourceOf = @(line) regexp(line, '(?<=/)([^/\s]+)(?=/\1\.cpp(\s|$))', 'match', 'once');
compiledSources = cellfun(sourceOf, compileLines, 'UniformOutput', false);
ours = ismember(compiledSources, names);
compileLines = compileLines(ours);
checks = {
  'one compiler line per module',          isequal(sort(compiledSources(ours)), sort(names))
  'every compiler line has -ffp-contract=off', all(! cellfun(@isempty, strfind(compileLines, '-ffp-contract=off')))
  'no unsafe-math or machine-tuned flag',  isempty(regexp(log, 'ffast-math|Ofast|march=native|funsafe-math', 'once'))
  'one "built" line per module',           numel(regexp(log, '(^|\n)built ', 'match')) == numel(names)
  'the modules are in build/mex',          strcmp(outDir, fullfile(copy, 'build', 'mex'))
  'mapmexBatch and its pipeline beside them', all(cellfun(@(f) exist(fullfile(outDir, f), 'file') == 2, {'mapmexBatch.m', 'mapmexBatchPipeline.m'}))
};
passed = 0;
failed = 0;
for i = 1:rows(checks)
  printf('%-44s %s\n', checks{i, 1}, merge(checks{i, 2}, 'ok', 'FAILED'));
  passed += checks{i, 2};
  failed += ! checks{i, 2};
end
if failed
  printf('%s\n', log);
end

addpath(outDir);
addpath(here);
[p, f] = run_test_files(names);
passed += p;
failed += f;
confirm_recursive_rmdir(false, 'local');
rmdir(copy, 's');
printf('%d passed, %d failed\n', passed, failed);
exit(failed > 0);
