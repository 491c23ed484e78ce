% mapmex: fast bit-exact image-map functions, compiled as MEX modules
% Version 1.0.0 21-Dec-2026
%
% Image maps
%   pyrHalve       - Next, coarser level of an image pyramid (six-tap low-pass, halved).
%   windowVariance - Local variance map over a square window clipped to the image.
%   peakStats      - Mean, count and sum of a map's interior local maxima.
%
% Weights and columns, in place
%   pairLinks      - Weights of all ordered node pairs, written in place into a target.
%   sumToOne       - Divide every column of a matrix, in place, by its sum.
%
% Gathering and layout
%   stackFlatten   - Gather the valid parts of a padded stack of maps into one column.
%   binSpread      - Share each value equally among listed bins and total the bins.
%   gridReshape    - Lay the leading elements of an array out as an M-by-N matrix.
%
% This build
%   mapmexInfo     - Version of mapmex and the vector paths its modules take here.
%
% Many images
%   mapmexBatch    - Run a pipeline over many image files, in several processes at once.
