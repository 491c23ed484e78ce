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
%! assert(fieldnames(info), {'version'; 'compiled'; 'supported'; 'path'});
%! assert(! isempty(regexp(info.version, '^\d+\.\d+\.\d+$', 'once')));
%! if ! isempty(regexp(computer(), '^x86_64', 'once'))
%!   assert(info.compiled, {'plain', 'avx2', 'avx512'});
%! elseif ! isempty(regexp(computer(), '^(aarch64|arm64)', 'once'))
%!   assert(info.compiled, {'plain', 'neon'});
%! else
%!   assert(info.compiled, {'plain'});
%! end

%!test  # the paths this CPU runs, against the kernel's own list of its features
%! info = withCap('');
%! flags = cpuFlags();
%! if isempty(flags) || isempty(regexp(computer(), '^x86_64', 'once'))
%!   assert(info.supported(1), {'plain'});
%! else
%!   expected = {'plain'};
%!   if any(strcmp(flags, 'avx2'))
%!     expected{end + 1} = 'avx2';
%!   end
%!   if all(ismember({'avx512f', 'avx512dq', 'avx512bw', 'avx512vl'}, flags))
%!     expected{end + 1} = 'avx512';
%!   end
%!   assert(info.supported, expected);
%! end

%!test  # MAPMEX_SIMD caps the path a call takes; unset or unknown, the widest
%! info = withCap('');
%! assert(info.path, info.supported{end});
%! for cap = {'sse9', 'AVX2', 'plain ', 'avx512avx512'}
%!   assert(withCap(cap{1}).path, info.supported{end});
%! end
%! for i = 1:numel(info.compiled)
%!   runs = info.supported(ismember(info.supported, info.compiled(1:i)));
%!   assert(withCap(info.compiled{i}).path, runs{end});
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

%!error id=mapmex:mapmexInfo:outputNotSupported [a, b] = mapmexInfo();

%!test  # the help text: H1 line, "See also", and its example prints what it shows
%! help_example("mapmexInfo");
