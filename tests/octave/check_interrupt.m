% Ctrl-C stops a long windowVariance call: a child octave-cli runs
% windowVariance(rand(1024), 801) (about 45 s on AVX-512, minutes on the
% plain path) inside a try/catch; about 1 s after the call starts it gets
% SIGINT, as Ctrl-C sends it. The call must stop within a second of the
% signal with mapmex:windowVariance:interrupted, which the child catches and
% prints, and the session must go on: the child then makes another call and
% exits 0. Once on each vector path this kind of machine may take. Prints
% the time each call took to stop; ends with "N passed, N failed".
%
%   octave-cli tests/octave/check_interrupt.m [moduleDir]
1;

function line = nextLine(out, pid, seconds)
  % The child's next line, or '' when it has ended or said nothing for
  % `seconds`.
  start = tic;
  line = '';
  while toc(start) < seconds
    got = fgetl(out);
    if ischar(got)
      line = got;
      return;
    end
    fclear(out);
    pause(0.005);
  end
end

here = fileparts(mfilename('fullpath'));
args = argv();
moduleDir = fullfile(here, '..', '..', 'build', 'mex');
if ! isempty(args)
  moduleDir = args{1};
end
moduleDir = canonicalize_file_name(moduleDir);
octave = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
if ! exist(octave, 'file')
  octave = 'octave-cli';
end

child = [tempname() '.m'];
fid = fopen(child, 'w');
fprintf(fid, '%s\n', ...
  'addpath(argv(){1});', ...
  'A = rand(1024);', ...
  'printf(''started\n''); fflush(stdout);', ...
  'try', ...
  '  V = windowVariance(A, 801);', ...
  '  printf(''finished\n'');', ...
  'catch err', ...
  '  printf(''caught %s\n'', err.identifier);', ...
  'end', ...
  'fflush(stdout);', ...
  'printf(''went on: %d\n'', exist(''V'', ''var'') == 0 && isequal(windowVariance([1 3 5], 3), [1, 8/3, 1]));', ...
  'exit(0);');
fclose(fid);

if isempty(regexp(computer(), '^(x86_64|i[3-6]86)', 'once'))
  paths = {'plain', 'neon'};
else
  paths = {'plain', 'avx2', 'avx512'};
end
passed = 0;
failed = 0;
for i = 1:numel(paths)
  setenv('MAPMEX_SIMD', paths{i});
  [in, out, pid] = popen2(octave, {'--norc', '--no-history', '--no-gui', child, moduleDir});
  started = nextLine(out, pid, 60);
  pause(1);
  kill(pid, 2);  % SIGINT
  signalled = tic;
  caught = nextLine(out, pid, 30);
  stopSeconds = toc(signalled);
  wentOn = nextLine(out, pid, 30);
  [~, status] = waitpid(pid);
  fclose(in);
  fclose(out);
  ok = strcmp(started, 'started') && strcmp(caught, 'caught mapmex:windowVariance:interrupted') ...
       && stopSeconds < 1 && strcmp(wentOn, 'went on: 1') && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  printf('MAPMEX_SIMD=%-7s stopped %.3f s after SIGINT; child said "%s", then "%s"; exit status %d: %s\n', ...
         paths{i}, stopSeconds, caught, wentOn, WEXITSTATUS(status), merge(ok, 'ok', 'FAILED'));
  passed += ok;
  failed += ! ok;
end
unsetenv('MAPMEX_SIMD');
delete(child);
printf('%d passed, %d failed\n', passed, failed);
exit(failed > 0);
