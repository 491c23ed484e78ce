function runs_demos(name)
  % Runs every %!demo block of the help file of `name`, each in a fresh
  % function workspace as `demo` does, and checks that each prints
  % something and raises no error.
  [code, starts] = test(name, 'grabdemo');
  assert(numel(starts) >= 2, '%s: no demo block', name);
  for i = 1:numel(starts) - 1
    block = code(starts(i):starts(i + 1) - 1);
    printed = evalc('runDemoBlock(block);');
    assert(! isempty(strtrim(printed)), '%s: demo %d printed nothing', name, i);
  end
end

function runDemoBlock(block)
  eval(block);
end
