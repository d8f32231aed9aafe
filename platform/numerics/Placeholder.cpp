// placeholder: the numerics layer lands here
