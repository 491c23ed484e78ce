%GRIDRESHAPE Lay the leading elements of an array out as an M-by-N matrix.
%   G = gridReshape(source, [M, N]) returns a new M-by-N matrix holding the
%   first M*N elements of source in column-major order: they fill the first
%   column of G, then the second, and so on, so G(r, c) is source(r + (c-1)*M).
%   Only source's data is read, in its own column-major order, never its
%   shape; elements past the first M*N are ignored.
%
%   M and N are the first two elements of the size input, each truncated
%   with fix (so [2.7, 3.2] asks for 2-by-3); further elements are ignored.
%   A zero M or N gives an empty matrix of that shape and reads nothing. The
%   copy is bit for bit: signed zeros, infinities and NaN payloads arrive
%   unchanged. source is only read.
%
%   M and N must be finite and not negative, M*N at most 2147483647, and
%   source must hold at least M*N elements; other calls are refused.
%
%   Ctrl-C stops a long call (near 2^31 elements, 16 GiB, it takes
%   seconds) within about a second, in Octave and MATLAB, with the error
%   mapmex:gridReshape:interrupted: no output, source unchanged.
%
%   Example:
%      G = gridReshape([1 3 5; 2 4 6], [3.9, 2])
%      % G =
%      %      1     4
%      %      2     5
%      %      3     6
%
%   See also stackFlatten, binSpread.

function varargout = gridReshape(varargin) %#ok<STOUT,INUSD>
  error('mapmex:gridReshape:notBuilt', ...
        'the compiled gridReshape module is not on the path: run mapmex_build, then addpath the folder it names');
end

%!demo
%! % The first 6 elements of a longer vector as a 2-by-3 matrix; the size
%! % is truncated toward zero.
%! G = gridReshape(10:10:100, [2.7, 3])
