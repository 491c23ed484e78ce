% Ctrl-C stops a long peakStats call: a child octave-cli makes an 8192x8192
% map and calls [m, n, s, idx] = peakStats(A, t) (two passes: the count and
% sum, then the places) inside a try/catch; while the call runs it gets
% SIGINT, as Ctrl-C sends it. The call must stop within a second of the
% signal with mapmex:peakStats:interrupted, which the child catches and
% prints, and the session must go on: the child then makes another call and
% exits 0. On the plain path with random values (about 3.5 s uninterrupted
% here), and on the vector path the CPU takes by default with a flat map,
% signalled 0.2 s after the call starts (every interior element a peak: 67
% million places, about 1 s uninterrupted; a stop there can wait for the
% host to make the 512 MiB column of places). Prints the time each call
% took to stop; ends with "N passed, N failed".
%
%   octave-cli tests/octave/check_interrupt_peaks.m [moduleDir]
1;

function line = nextLine(out, seconds)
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

% argv(){2}: 'random' or 'flat'.
child = [tempname() '.m'];
fid = fopen(child, 'w');
fprintf(fid, '%s\n', ...
  'addpath(argv(){1});', ...
  'if strcmp(argv(){2}, ''flat''), A = ones(8192); else, A = rand(8192); end', ...
  'before = A(1:4097:end);', ...
  'printf(''started\n''); fflush(stdout);', ...
  'try', ...
  '  [m, n, s, idx] = peakStats(A, 0.5);', ...
  '  printf(''finished\n'');', ...
  'catch err', ...
  '  printf(''caught %s\n'', err.identifier);', ...
  'end', ...
  'fflush(stdout);', ...
  'same = isequal(before, A(1:4097:end)) && exist(''m'', ''var'') == 0 && exist(''idx'', ''var'') == 0;', ...
  '[m, n, s, idx] = peakStats([0 0 0; 0 2 0; 0 0 0], 1);', ...
  'printf(''went on: %d\n'', same && isequal([m, n, s, idx], [2, 1, 2, 5]));', ...
  'exit(0);');
fclose(fid);

% The path name, or '' for the default one, the map, and the seconds from
% the call's start to the signal.
runs = {'plain', 'random', 0.5; '', 'flat', 0.2};
passed = 0;
failed = 0;
for i = 1:rows(runs)
  if isempty(runs{i, 1})
    unsetenv('MAPMEX_SIMD');
    pathName = 'default';
  else
    setenv('MAPMEX_SIMD', runs{i, 1});
    pathName = runs{i, 1};
  end
  [in, out, pid] = popen2(octave, {'--norc', '--no-history', '--no-gui', child, moduleDir, runs{i, 2}});
  started = nextLine(out, 60);
  pause(runs{i, 3});
  kill(pid, 2);  % SIGINT
  signalled = tic;
  caught = nextLine(out, 30);
  stopSeconds = toc(signalled);
  wentOn = nextLine(out, 30);
  [~, status] = waitpid(pid);
  fclose(in);
  fclose(out);
  ok = strcmp(started, 'started') && strcmp(caught, 'caught mapmex:peakStats:interrupted') ...
       && stopSeconds < 1 && strcmp(wentOn, 'went on: 1') && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  printf('MAPMEX_SIMD=%-7s %s map: stopped %.3f s after SIGINT; child said "%s", then "%s"; exit status %d: %s\n', ...
         pathName, runs{i, 2}, stopSeconds, caught, wentOn, WEXITSTATUS(status), merge(ok, 'ok', 'FAILED'));
  passed += ok;
  failed += ! ok;
end
unsetenv('MAPMEX_SIMD');
delete(child);
printf('%d passed, %d failed\n', passed, failed);
exit(failed > 0);
