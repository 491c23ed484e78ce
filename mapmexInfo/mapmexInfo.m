%MAPMEXINFO Version of mapmex and the vector paths its modules take here.
%   info = mapmexInfo() returns a struct with the fields
%      version    the mapmex version, e.g. '1.0.0'
%      compiled   the paths this build of the modules has code for, narrowest
%                 first: {'plain', 'avx2', 'avx512'} on x86-64, {'plain',
%                 'neon'} on arm64, {'plain'} elsewhere
%      supported  those of them this CPU runs
%      path       the path a call takes now: the widest supported one, at
%                 most the one the environment variable MAPMEX_SIMD names
%                 ('plain', 'avx2', 'avx512' or 'neon', in any case)
%      results    how the host takes a module's result: in Octave 7 to 10,
%                 results of 32768 elements or more are made by Octave and
%                 taken without a copy (smaller ones are copied)
%      simdNote   why MAPMEX_SIMD is ignored, '' when it is unset or caps
%                 the path: 'not a path name (...)', 'this build has no
%                 neon path' (neon on x86-64) or 'this CPU does not run the
%                 avx512 path'; calls then take the widest supported path
%   Every path gives the same bits; they differ in speed only. The modules
%   read MAPMEX_SIMD at each call, so setenv('MAPMEX_SIMD', 'plain') takes
%   effect at once. mapmexInfo takes no inputs: any are ignored, with a
%   warning (mapmex:mapmexInfo:extraInputs).
%
%   Example:
%      setenv('MAPMEX_SIMD', 'plain');
%      info = mapmexInfo();
%      unsetenv('MAPMEX_SIMD');
%      strcmp(info.path, 'plain')
%      % ans = 1
%
%   See also mapmex, pyrHalve.

function varargout = mapmexInfo(varargin) %#ok<STOUT,INUSD>
  error('mapmex:mapmexInfo:notBuilt', ...
        'the compiled mapmexInfo module is not on the path: run mapmex_build, then addpath the folder it names');
end

%!demo
%! % The version, and the path each cap of MAPMEX_SIMD leaves a call.
%! info = mapmexInfo();
%! printf('mapmex %s; compiled: %s; this CPU runs: %s\n', info.version, ...
%!        strjoin(info.compiled, ', '), strjoin(info.supported, ', '));
%! saved = getenv('MAPMEX_SIMD');
%! for cap = info.compiled
%!   setenv('MAPMEX_SIMD', cap{1});
%!   printf('MAPMEX_SIMD=%-7s -> %s\n', cap{1}, mapmexInfo().path);
%! end
%! if isempty(saved), unsetenv('MAPMEX_SIMD'); else, setenv('MAPMEX_SIMD', saved); end
