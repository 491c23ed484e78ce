%MAPMEX Fast bit-exact image-map functions, compiled as MEX modules.
%   Image maps
%     pyrHalve       - Next, coarser level of an image pyramid (six-tap low-pass, halved).
%     windowVariance - Local variance map over a square window clipped to the image.
%     peakStats      - Mean, count and sum of a map's interior local maxima.
%   Weights and columns, in a copy or in place
%     pairLinks      - Weights of all ordered node pairs, in a copy of a target or in place.
%     sumToOne       - Divide every column of a matrix by its sum, in a copy or in place.
%   Gathering and layout
%     stackFlatten   - Gather the valid parts of a padded stack of maps into one column.
%     binSpread      - Histogram of values, each shared equally among its listed bins.
%     gridReshape    - Lay the leading elements of an array out as an M-by-N matrix.
%   This build
%     mapmexInfo     - Version of mapmex and the vector paths its modules take here.
%   Many images
%     mapmexBatch    - Run a pipeline over many image files, in several processes at once.
%
%   mapmex prints the version and the vector paths (see mapmexInfo).
%   help <function> gives a function's rules in full. In Octave, with the
%   package: demo <function> shows it at work, test <function> or
%   pkg test mapmex runs the tests against the installed modules, and
%   news mapmex lists the changes of each version.
%
%   See also mapmexInfo.

function mapmex()
  info = mapmexInfo();
  fprintf('mapmex %s\n', info.version);
  fprintf('  paths in this build:   %s\n', strjoin(info.compiled, ', '));
  fprintf('  paths this CPU runs:   %s\n', strjoin(info.supported, ', '));
  fprintf('  path a call takes now: %s', info.path);
  cap = getenv('MAPMEX_SIMD');
  if ~isempty(info.simdNote)
    fprintf(' (MAPMEX_SIMD=%s ignored: %s)', cap, info.simdNote);
  elseif ~isempty(cap)
    fprintf(' (MAPMEX_SIMD=%s)', cap);
  end
  fprintf('\n');
  fprintf('  results:               %s\n', info.results);
end

%!test  # mapmex prints the version and the paths mapmexInfo gives
%! info = mapmexInfo();
%! printed = evalc('mapmex');
%! assert(! isempty(strfind(printed, ['mapmex ' info.version])));
%! assert(! isempty(strfind(printed, ['paths in this build:   ' strjoin(info.compiled, ', ')])));
%! assert(! isempty(strfind(printed, ['path a call takes now: ' info.path])));
