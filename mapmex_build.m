function outDir = mapmex_build(varargin)
%MAPMEX_BUILD Build the mapmex modules with the running host's own compiler.
%   mapmex_build builds every mapmex module, in GNU Octave with
%   mkoctfile --mex and in MATLAB with mex -R2017b, into build/<mexext>/
%   below the folder of this file (build/mex in Octave, build/mexa64 in
%   MATLAB on Linux), and copies each module's help file beside it. Then
%   addpath that folder.
%
%   mapmex_build('-v') also prints every compiler command.
%
%   DIR = mapmex_build(...) returns the folder the modules were built into.
%
%   Every module is compiled so that each floating-point operation rounds as
%   written (no fused multiply-add, no unsafe math) and for any processor of
%   its kind (no tuning to the build machine). The build stops at the first
%   module that fails, with the compiler's own message.
%
%   See also mapmex, pyrHalve, windowVariance, peakStats, pairLinks, sumToOne,
%   stackFlatten, binSpread, gridReshape, mapmexInfo.

  verbose = any(strcmp(varargin, '-v'));
  root = fileparts(mfilename('fullpath'));
  modules = readModuleList(root);
  flags = readCompilerFlags(root);
  commonDir = fullfile(root, 'common');
  outDir = fullfile(root, 'build', mexext());
  if ~exist(outDir, 'dir')
    mkdir(outDir);
  end
  inOctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;

  for i = 1:numel(modules)
    name = modules{i};
    source = fullfile(root, name, [name '.cpp']);
    if ~exist(source, 'file')
      continue;  % not written yet
    end
    if inOctave
      buildWithOctave(name, source, commonDir, outDir, flags, verbose);
    else
      buildWithMatlab(name, source, commonDir, outDir, flags, verbose);
    end
    copyfile(fullfile(root, name, [name '.m']), fullfile(outDir, [name '.m']));
    fprintf('built %-15s %s\n', name, fullfile(outDir, [name '.' mexext()]));
  end
  % The contents list and the overview (help mapmex) go beside the modules.
  copyfile(fullfile(root, 'Contents.m'), fullfile(outDir, 'Contents.m'));
  copyfile(fullfile(root, 'mapmex.m'), fullfile(outDir, 'mapmex.m'));
  % The batch runner and its default pipeline, plain function files.
  copyfile(fullfile(root, 'mapmexBatch', 'mapmexBatch.m'), fullfile(outDir, 'mapmexBatch.m'));
  copyfile(fullfile(root, 'mapmexBatch', 'mapmexBatchPipeline.m'), fullfile(outDir, 'mapmexBatchPipeline.m'));
  fprintf('mapmex_setup (or addpath(''%s'')) puts the modules on the path\n', outDir);
end

function names = readModuleList(root)
  % modules.txt: the first word of each line that is not a comment (a
  % host-only module is built here like the others).
  names = regexp(fileread(fullfile(root, 'modules.txt')), '^[A-Za-z]\w*', 'match', 'lineanchors');
end

function flags = readCompilerFlags(root)
  % compiler_flags.txt: lines NAME = flags, returned as the fields of a struct.
  content = fileread(fullfile(root, 'compiler_flags.txt'));
  pairs = regexp(content, '^(MAPMEX_\w+)[ \t]*=([^\r\n]*)', 'tokens', 'lineanchors');
  flags = struct();
  for i = 1:numel(pairs)
    flags.(pairs{i}{1}) = strtrim(pairs{i}{2});
  end
end

function value = compileFlags(flags)
  % The standard, warning and exact floating-point flags for this processor.
  value = [flags.MAPMEX_STD_FLAGS ' ' flags.MAPMEX_WARNING_FLAGS ' ' flags.MAPMEX_FP_FLAGS];
  if isX86()
    value = [value ' ' flags.MAPMEX_X86_FP_FLAGS];
  end
end

function buildWithOctave(name, source, commonDir, outDir, flags, verbose)
  % mkoctfile takes its compiler flags from the environment: these replace
  % Octave's defaults for the duration of the build.
  saved = {getenv('CXXFLAGS'), getenv('XTRA_CXXFLAGS')};
  setenv('CXXFLAGS', [flags.MAPMEX_OPT_FLAGS ' ' compileFlags(flags)]);
  setenv('XTRA_CXXFLAGS', flags.MAPMEX_OCTAVE_XTRA_FLAGS);
  cleanup = onCleanup(@() restoreFlags(saved));
  objectDir = tempname();
  mkdir(objectDir);
  object = fullfile(objectDir, [name '.o']);
  extra = {};
  if verbose
    extra = {'-v'};
  end
  [output, status] = mkoctfile('--mex', extra{:}, '-c', ['-I' commonDir], source, '-o', object);
  if status == 0
    [output2, status] = mkoctfile('--mex', extra{:}, object, '-o', fullfile(outDir, [name '.mex']));
    output = strjoin({strtrim(output), strtrim(output2)}, sprintf('\n'));
  end
  if exist(object, 'file')
    delete(object);
  end
  rmdir(objectDir);
  if (verbose || status ~= 0) && ~isempty(output)
    if output(end) ~= sprintf('\n')
      output(end + 1) = sprintf('\n');
    end
    fprintf('%s', output);
  end
  if status ~= 0
    error('mapmex:build:failed', 'building %s failed; the compiler said the above', name);
  end
end

function restoreFlags(saved)
  setenv('CXXFLAGS', saved{1});
  setenv('XTRA_CXXFLAGS', saved{2});
end

function buildWithMatlab(name, source, commonDir, outDir, flags, verbose)
  % Written to MATLAB's documented mex interface; -R2017b is the API in which
  % mxGetPr is valid. On Linux, mex exports only mexFunction by default.
  % -lut: libut's utIsInterruptPending, how the long calls see Ctrl-C.
  args = {'-R2017b', '-outdir', outDir, ['-I' commonDir], '-lut'};
  if verbose
    args{end + 1} = '-v';
  end
  compiler = mex.getCompilerConfigurations('C++', 'Selected');
  if isempty(compiler)
    error('mapmex:build:noCompiler', 'no C++ compiler is set up for mex: run mex -setup C++');
  end
  if ~isempty(strfind(lower(compiler(1).ShortName), 'msvc'))
    % MSVC contracts nothing unless asked; precise keeps it that way. Its
    % standard flag is /std:c++NN for -std=c++NN.
    args{end + 1} = ['COMPFLAGS=$COMPFLAGS ' regexprep(flags.MAPMEX_STD_FLAGS, '^-std=', '/std:') ' /fp:precise'];
  else
    % The optimisation after mex's own (CXXOPTIMFLAGS), so that it is ours.
    args{end + 1} = ['CXXFLAGS=$CXXFLAGS ' compileFlags(flags)];
    args{end + 1} = ['CXXOPTIMFLAGS=$CXXOPTIMFLAGS ' flags.MAPMEX_OPT_FLAGS];
  end
  try
    mex(args{:}, source);
  catch failure
    fprintf(2, 'building %s failed:\n', name);
    rethrow(failure);
  end
end

function tf = isX86()
  % Apple silicon and other arm64 hosts build the plain path with no x86 flags.
  if exist('OCTAVE_VERSION', 'builtin') ~= 0
    arch = computer();
  else
    arch = computer('arch');
  end
  tf = ~isempty(regexp(arch, '(x86_64|win64|glnxa64|maci64|i[3-6]86|glnx86|win32)', 'once'));
end
