% mapmex: fast bit-exact image-map functions, compiled as MEX modules
% Version 1.1.0 21-Dec-2026
%
% Image maps
%   pyrHalve       - Next, coarser level of an image pyramid (six-tap low-pass, halved).
%   windowVariance - Local variance map over a square window clipped to the image.
%   peakStats      - Mean, count and sum of a map's interior local maxima.
%
% Weights and columns, in a copy or in place
%   pairLinks      - Weights of all ordered node pairs, in a copy of a target or in place.
%   sumToOne       - Divide every column of a matrix by its sum, in a copy or in place.
%
% Gathering and layout
%   stackFlatten   - Gather the valid parts of a padded stack of maps into one column.
%   binSpread      - Histogram of values, each shared equally among its listed bins.
%   gridReshape    - Lay the leading elements of an array out as an M-by-N matrix.
%
% This build
%   mapmexInfo     - Version of mapmex and the vector paths its modules take here.
%
% Many images
%   mapmexBatch    - Run a pipeline over many image files, in several processes at once.

%!test  # every function listed above is on the path beside this list
%! names = {'pyrHalve', 'windowVariance', 'peakStats', 'pairLinks', 'sumToOne', ...
%!          'stackFlatten', 'binSpread', 'gridReshape', 'mapmexInfo', 'mapmexBatch'};
%! for i = 1:numel(names)
%!   assert(any(exist(names{i}) == [2 3]), '%s is not on the path', names{i});
%! end
