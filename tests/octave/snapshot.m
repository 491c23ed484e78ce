function s = snapshot(x)
  % Class, shape and every data bit of x, held in arrays of another class:
  % each conversion allocates, so nothing written into x's data reaches it.
  s = {class(x), size(x), issparse(x), iscomplex(x)};
  if iscell(x)
    s{end + 1} = cellfun(@snapshot, x, 'UniformOutput', false);
  elseif isstruct(x)
    s{end + 1} = fieldnames(x);
    s{end + 1} = snapshot(struct2cell(x));
  elseif isfloat(x)
    bits = 'uint64';
    if isa(x, 'single')
      bits = 'uint32';
    end
    x = full(x(:));
    s{end + 1} = typecast(real(x), bits);
    s{end + 1} = typecast(imag(x), bits);
  elseif isinteger(x)
    bytes = 'uint8';
    if isa(x, 'uint8')
      bytes = 'int8';
    end
    s{end + 1} = typecast(x(:), bytes);
  elseif islogical(x) || ischar(x)
    s{end + 1} = double(full(x(:)));
  elseif is_function_handle(x)
    s{end + 1} = func2str(x);
  end
end
