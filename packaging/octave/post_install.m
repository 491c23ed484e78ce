function post_install(desc)
  % Puts each function's help file beside its module, so that `help <fn>`
  % finds it: pkg installs the modules into an architecture folder of their own.
  modules = dir(fullfile(desc.archprefix, '**', '*.mex'));
  for i = 1:numel(modules)
    [~, name] = fileparts(modules(i).name);
    helpFile = fullfile(pwd(), 'help', [name '.m']);
    if exist(helpFile, 'file')
      copyfile(helpFile, fullfile(modules(i).folder, [name '.m']));
    end
  end
end
