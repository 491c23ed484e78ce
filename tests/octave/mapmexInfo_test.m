% mapmexInfo, the contents list beside the modules and the mapmex overview.

%!function flags = cpuFlags()
%!  % The CPU's feature flags as Linux lists them; empty elsewhere.
%!  flags = {};
%!  if exist('/proc/cpuinfo', 'file')
%!    line = regexp(fileread('/proc/cpuinfo'), '^flags[ \t]*:([^\n]*)', 'tokens', 'once', 'lineanchors');
%!    if ! isempty(line)
%!      flags = strsplit(strtrim(line{1}));
%!    end
%!  end
%!endfunction

%!function info = withCap(cap)
%!  % mapmexInfo() with MAPMEX_SIMD set to cap ('' unsets it), the caller's
%!  % setting restored afterwards.
%!  saved = getenv('MAPMEX_SIMD');
%!  unwind_protect
%!    if isempty(cap)
%!      unsetenv('MAPMEX_SIMD');
%!    else
%!      setenv('MAPMEX_SIMD', cap);
%!    end
%!    info = mapmexInfo();
%!  unwind_protect_cleanup
%!    if isempty(saved)
%!      unsetenv('MAPMEX_SIMD');
%!    else
%!      setenv('MAPMEX_SIMD', saved);
%!    end
%!  end_unwind_protect
%!endfunction

%!function lines = listed(text)
%!  % The "name - first help line" entries of a contents list.
%!  lines = regexp(text, '^[ \t]*%?[ \t]*(\w+)[ \t]+- ([^\n]*[^\s])', 'tokens', 'lineanchors');
%!endfunction

%!test  # the fields, and the paths this build has on this kind of machine
%! info = withCap('');
%! assert(fieldnames(info), {'version'; 'compiled'; 'supported'; 'path'; 'results'; 'simdNote'});
%! assert(! isempty(regexp(info.version, '^\d+\.\d+\.\d+$', 'once')));
%! % plain first, each name once; the paths every build for this kind of
%! % machine has, in their order (a later target may come between or after).
%! assert(info.compiled{1}, 'plain');
%! assert(numel(unique(info.compiled)), numel(info.compiled));
%! if ! isempty(regexp(computer(), '^x86_64', 'once'))
%!   required = {'plain', 'avx2', 'avx512'};
%! elseif ! isempty(regexp(computer(), '^(aarch64|arm64)', 'once'))
%!   required = {'plain', 'neon'};
%! else
%!   required = {'plain'};
%! end
%! [present, at] = ismember(required, info.compiled);
%! assert(all(present));
%! assert(issorted(at));

%!test  # the paths this CPU runs, against the kernel's own list of its features
%! info = withCap('');
%! flags = cpuFlags();
%! if isempty(flags) || isempty(regexp(computer(), '^x86_64', 'once'))
%!   assert(info.supported(1), {'plain'});
%! else
%!   % A path whose CPU features the kernel lists is supported exactly when
%!   % it lists them all; the supported paths are compiled ones, in order.
%!   needs = struct('avx2', {{'avx2'}}, 'avx512', {{'avx512f', 'avx512dq', 'avx512bw', 'avx512vl'}});
%!   for name = fieldnames(needs)'
%!     assert(any(strcmp(info.supported, name{1})), all(ismember(needs.(name{1}), flags)), name{1});
%!   end
%!   [present, at] = ismember(info.supported, info.compiled);
%!   assert(all(present));
%!   assert(issorted(at));
%!   assert(info.supported{1}, 'plain');
%! end

%!test  # MAPMEX_SIMD caps the path a call takes; unset or unknown, the widest
%! info = withCap('');
%! assert(info.path, info.supported{end});
%! assert(info.simdNote, '');
%! for cap = {'sse9', 'plain ', 'avx512avx512'}
%!   assert(withCap(cap{1}).path, info.supported{end});
%!   assert(withCap(cap{1}).simdNote, 'not a path name (plain, avx2, avx512, neon)');
%! end
%! for i = 1:numel(info.compiled)
%!   runs = info.supported(ismember(info.supported, info.compiled(1:i)));
%!   for cap = {info.compiled{i}, upper(info.compiled{i}), [upper(info.compiled{i}(1)) info.compiled{i}(2:end)]}
%!     assert(withCap(cap{1}).path, runs{end});   # names in any case
%!     if any(strcmp(info.supported, info.compiled{i}))
%!       assert(withCap(cap{1}).simdNote, '');
%!     else
%!       assert(withCap(cap{1}).simdNote, ['this CPU does not run the ' info.compiled{i} ' path']);
%!     end
%!   end
%! end
%! for other = setdiff({'plain', 'avx2', 'avx512', 'neon'}, info.compiled)
%!   assert(withCap(other{1}).path, info.supported{end});
%!   assert(withCap(other{1}).simdNote, ['this build has no ' other{1} ' path']);
%! end

%!test  # the contents list and the overview name each function by its first help line
%! folder = fileparts(which('mapmex'));      % Contents.m lies beside the overview
%! names = {'pyrHalve', 'windowVariance', 'peakStats', 'pairLinks', 'sumToOne', ...
%!          'stackFlatten', 'binSpread', 'gridReshape', 'mapmexInfo', 'mapmexBatch'};
%! for source = {fileread(fullfile(folder, 'Contents.m')), get_help_text('mapmex')}
%!   entries = listed(source{1});
%!   assert(cellfun(@(e) e{1}, entries, 'UniformOutput', false), names);
%!   for i = 1:numel(names)
%!     h1 = strsplit(get_help_text(names{i}), "\n"){1};
%!     assert(strtrim(h1), [upper(names{i}) ' ' entries{i}{2}]);
%!   end
%! end
%! version = regexp(fileread(fullfile(folder, 'Contents.m')), '^% Version (\S+)', 'tokens', 'once', 'lineanchors');
%! assert(version, {mapmexInfo().version});

%!test  # mapmex prints the version and the path a call takes
%! info = withCap('plain');
%! saved = getenv('MAPMEX_SIMD');
%! setenv('MAPMEX_SIMD', 'plain');
%! printed = evalc('mapmex');
%! if isempty(saved), unsetenv('MAPMEX_SIMD'); else, setenv('MAPMEX_SIMD', saved); end
%! assert(! isempty(strfind(printed, ['mapmex ' info.version])));
%! assert(! isempty(regexp(printed, 'takes now: plain \(MAPMEX_SIMD=plain\)', 'once')));
%! for cap = {'sse9', 'neon', 'avx2'}
%!   note = withCap(cap{1}).simdNote;
%!   setenv('MAPMEX_SIMD', cap{1});
%!   printed = evalc('mapmex');
%!   if isempty(saved), unsetenv('MAPMEX_SIMD'); else, setenv('MAPMEX_SIMD', saved); end
%!   if isempty(note)
%!     assert(! isempty(strfind(printed, ['(MAPMEX_SIMD=' cap{1} ')'])));
%!   else
%!     assert(! isempty(strfind(printed, ['(MAPMEX_SIMD=' cap{1} ' ignored: ' note ')'])), printed);
%!   end
%! end

%!test  # how results are handed over: Octave 7 to 10 copy a module's own result, Octave 11 does not
%! results = mapmexInfo().results;
%! if compare_versions(OCTAVE_VERSION(), '11', '<')
%!   assert(strncmp(results, 'made by Octave, taken without a copy', 36));
%! else
%!   assert(strncmp(results, 'made by the module, taken by Octave without a copy', 50));
%! end
%! assert(! isempty(strfind(evalc('mapmex'), ['results:               ' results])));

%!error id=mapmex:mapmexInfo:outputNotSupported [a, b] = mapmexInfo();

%!test  # the help text: H1 line, "See also", and its example prints what it shows
%! help_example("mapmexInfo");
