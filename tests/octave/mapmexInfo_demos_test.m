% The demos of every function's help text: each demo block runs, in a fresh
% function workspace as demo runs it, and prints something. One table of
% functions, filed with mapmexInfo's tests (which check the contents list and
% the overview too), so that run_tests.m runs it on every path and the
% package carries it in mapmexInfo's help file, where pkg test mapmex runs it.

%!function names = withDemos()
%!  names = {'pyrHalve', 'windowVariance', 'peakStats', 'pairLinks', 'sumToOne', ...
%!           'stackFlatten', 'binSpread', 'gridReshape', 'mapmexInfo', 'mapmexBatch'};
%!endfunction

%!test  # the table holds every function of the contents list
%! folder = fileparts(which('mapmex'));      % Contents.m lies beside the overview
%! listed = regexp(fileread(fullfile(folder, 'Contents.m')), '^%\s+(\w+)\s+- ', 'tokens', 'lineanchors');
%! assert(sort(withDemos()), sort(cellfun(@(e) e{1}, listed, 'UniformOutput', false)));

%!test  # every demo block of each function runs and prints
%! failures = {};
%! for name = withDemos()
%!   try
%!     runs_demos(name{1});
%!   catch err
%!     failures{end + 1} = sprintf('%s: %s', name{1}, err.message);
%!   end
%! end
%! if ! isempty(failures)
%!   error('%s', strjoin(failures, "\n"));
%! end
