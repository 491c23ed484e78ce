function folder = mapmex_setup()
%MAPMEX_SETUP Put the mapmex modules built for the running host on the path.
%   mapmex_setup adds build/<mexext> below this file's folder to the path:
%   build/mex in GNU Octave, build/mexa64 in MATLAB on Linux, build/mexw64 on
%   Windows, build/mexmaci64 on Intel Macs and build/mexmaca64 on Apple
%   silicon. Run mapmex_build first (or make, in Octave on Linux).
%
%   FOLDER = mapmex_setup returns the folder it added.
%
%   An Octave package installed with pkg install needs no set-up: pkg load
%   mapmex puts its modules on the path.
%
%   See also mapmex_build.

  root = fileparts(mfilename('fullpath'));
  folder = fullfile(root, 'build', mexext());
  if ~exist(fullfile(folder, ['pyrHalve.' mexext()]), 'file')
    error('mapmex:setup:notBuilt', 'no mapmex modules in %s: run mapmex_build first', folder);
  end
  addpath(folder);
end
