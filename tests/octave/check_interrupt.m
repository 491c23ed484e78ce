% Ctrl-C stops a long call: a child octave-cli runs one long call inside a
% try/catch and, a moment after the call starts, gets SIGINT, as Ctrl-C
% sends it. In Octave before 11 a large result is first made by Octave
% itself (zeros, which no module can interrupt, and which here fills fresh
% pages at about 1 GiB/s), so the child times such a zeros first and says
% how long it took; the signal comes that long and a moment more after the
% call starts, inside the module's own work. The call must stop within a
% second of the signal with
% mapmex:<fn>:interrupted, which the child catches and prints, leave its
% inputs as they were and no output, and the session must go on: the child
% then makes another call and exits 0. The calls:
%   windowVariance(rand(1024), 801)       about 45 s on AVX-512, minutes on
%                                         the plain path; once on each
%                                         vector path this kind of machine
%                                         may take
%   pairLinks(v, F, [], 3), n = 10000     rule 3 (always plain), about 2 s
%                                         after its result is made
%   sumToOne(A), A 2^27.5 x 1 (1.5 GiB)   the value form on the plain path,
%                                         about 0.9 s after its result is
%                                         made
%   peakStats(rand(8192), 0.5)            all four outputs, plain path,
%                                         about 3.5 s
%   peakStats(ones(8192), 0.5)            every interior element a peak
%                                         (a 512 MiB places column), on
%                                         the best path, about 1 s
% On a busy machine a call can end before the signal comes, or the signal
% can land while Octave itself makes the result; such a run shows nothing
% about the module, so the case runs again, with the signal sooner or
% later, up to three times. A run that gives another error, changes an
% input or ends the session fails at once.
% Prints the time each call took to stop; ends with "N passed, N failed".
%
%   octave-cli tests/octave/check_interrupt.m [moduleDir]
1;

function line = nextLine(out, pid, seconds)
  % The child's next whole line, or what came of it when the child has ended
  % or said nothing more for `seconds`. A line can arrive in pieces (the
  % child's printf writes its parts as they come), so the pieces are joined
  % until the newline.
  start = tic;
  line = '';
  while toc(start) < seconds
    got = fgets(out);
    if ischar(got)
      line = [line got];
      if line(end) == "\n"
        line = line(1:end - 1);
        return;
      end
      continue;
    end
    fclear(out);
    pause(0.005);
  end
end

% One run of a case: ok when the call stopped within a second of the
% signal with its identifier, inputs kept and the session going on. again
% is 1 when the call ended before the signal came, -1 when it stopped with
% its identifier but late, 0 when the run is a plain failure (or passed).
function [ok, again] = interruptOnce(octave, child, moduleDir, fn, path, wait)
  [in, out, pid] = popen2(octave, {'--norc', '--no-history', '--no-gui', child, moduleDir, fn});
  started = nextLine(out, pid, 60);
  made = sscanf(started, 'started %f');
  if isempty(made)
    made = 0;
  end
  pause(made + wait);
  kill(pid, 2);  % SIGINT
  signalled = tic;
  caught = nextLine(out, pid, 30);
  stopSeconds = toc(signalled);
  wentOn = nextLine(out, pid, 30);
  [~, status] = waitpid(pid);
  fclose(in);
  fclose(out);
  identified = strcmp(caught, ['caught mapmex:' regexprep(fn, 'Flat$', '') ':interrupted']);
  sound = strncmp(started, 'started ', 8) && strcmp(wentOn, 'went on: 1') && WIFEXITED(status) ...
          && WEXITSTATUS(status) == 0;
  ok = sound && identified && stopSeconds < 1;
  again = 0;
  if strcmp(caught, 'finished') && WIFEXITED(status) && WEXITSTATUS(status) == 0
    again = 1;
  elseif ! ok && sound && identified
    again = -1;
  end
  printf(['%-14s MAPMEX_SIMD=%-7s result made in %.2f s; stopped %.3f s after SIGINT; child said "%s", ' ...
          'then "%s"; exit status %d: %s\n'], ...
         fn, merge(isempty(path), 'best', path), made, stopSeconds, caught, wentOn, WEXITSTATUS(status), ...
         merge(ok, 'ok', merge(again != 0, 'no conclusion', 'FAILED')));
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

% The child: argv(){2} names the call. Each case makes its inputs, keeps a
% copy of what it must not change (A + 0 is an array of its own), and says
% afterwards whether the inputs are as they were and a short call works.
% sumToOne's A is a column of 2s, which scaling would change.
child = [tempname() '.m'];
fid = fopen(child, 'w');
fprintf(fid, '%s\n', ...
  '1;', ...
  'function R = peakStatsAll(A)', ...
  '  [m, n, s, idx] = peakStats(A, 0.5); R = {m, n, s, idx};', ...
  'end', ...
  'addpath(argv(){1});', ...
  'switch argv(){2}', ...
  '  case ''windowVariance''', ...
  '    A = rand(1024); kept = A + 0; made = 0;', ...
  '    call = @() windowVariance(A, 801); same = @() isequal(A, kept);', ...
  '  case ''pairLinks''', ...
  '    v = rand(10000, 1) + 0.5; F = ones(10000); keptV = v + 0;', ...
  '    tic; Z = zeros(10000); made = toc; clear Z;', ...
  '    call = @() pairLinks(v, F, [], 3); same = @() isequal(v, keptV) && all(F(:) == 1);', ...
  '  case ''sumToOne''', ...
  '    A = ones(201326592, 1); A(:) = 2;', ...
  '    tic; Z = zeros(size(A)); made = toc; clear Z;', ...
  '    call = @() sumToOne(A); same = @() all(A(:) == 2);', ...
  '  case {''peakStats'', ''peakStatsFlat''}', ...
  '    if strcmp(argv(){2}, ''peakStats''), A = rand(8192); else, A = ones(8192); end', ...
  '    kept = A(1:4097:end); made = 0;', ...
  '    call = @() peakStatsAll(A); same = @() isequal(kept, A(1:4097:end));', ...
  'end', ...
  'printf(''started %.3f\n'', made); fflush(stdout);', ...
  'try', ...
  '  R = call();', ...
  '  printf(''finished\n'');', ...
  'catch err', ...
  '  printf(''caught %s\n'', err.identifier);', ...
  'end', ...
  'fflush(stdout);', ...
  'printf(''went on: %d\n'', exist(''R'', ''var'') == 0 && same() && isequal(windowVariance([1 3 5], 3), [1, 8/3, 1]));', ...
  'exit(0);');
fclose(fid);

if isempty(regexp(computer(), '^(x86_64|i[3-6]86)', 'once'))
  paths = {'plain', 'neon'};
else
  paths = {'plain', 'avx2', 'avx512'};
end
% Each case: the call, the vector path ('' for the best this CPU has), and
% the time from the end of the result's making to the signal, well inside
% the call's own work.
cases = {};
for i = 1:numel(paths)
  cases(end + 1, :) = {'windowVariance', paths{i}, 1};
end
cases(end + 1, :) = {'pairLinks', '', 0.5};
cases(end + 1, :) = {'sumToOne', 'plain', 0.3};
cases(end + 1, :) = {'peakStats', 'plain', 0.5};
cases(end + 1, :) = {'peakStatsFlat', '', 0.2};

passed = 0;
failed = 0;
for i = 1:rows(cases)
  [fn, path, wait] = cases{i, :};
  if isempty(path)
    unsetenv('MAPMEX_SIMD');
  else
    setenv('MAPMEX_SIMD', path);
  end
  for attempt = 1:3
    [ok, again] = interruptOnce(octave, child, moduleDir, fn, path, wait);
    if ok || ! again
      break;
    end
    printf('%-14s no conclusion from this run; once more\n', fn);
    % Ended before the signal: sooner. Stopped late: the signal may have
    % come while Octave made the result, so later.
    wait = merge(again > 0, wait / 2, wait * 2);
  end
  passed += ok;
  failed += ! ok;
end
unsetenv('MAPMEX_SIMD');
delete(child);
printf('%d passed, %d failed\n', passed, failed);
exit(failed > 0);
