function cases = every_class_in(build, outputs)
  % The call that build() makes, with one input at a time turned into the
  % same data of another class, complex or sparse.
  other = {@single, @int32, @uint8, @logical, @(x) repmat('a', size(x)), @(x) {x}, ...
           @(x) struct('data', x), @(x) complex(x, 0), @(x) sparse(x(:, :))};
  cases = cell(0, 3);
  for position = 1:numel(build())
    for k = 1:numel(other)
      cases(end + 1, :) = {'notRealDouble', outputs, @() replaced(build(), position, other{k})};
    end
  end
end

function args = replaced(args, position, convert)
  args{position} = convert(args{position});
end
