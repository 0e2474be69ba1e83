// Interlaced dissolve: rows are banded (band index floor(100 x p x y)); the cross-fade weight is 1.5 p in
// even bands and p in odd ones; over p 0.8 to 1 all bands converge to weight p.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float band = floor(100.0 * p * uv.y);
    float weight = mod(band, 2.0) < 0.5 ? min(1.5 * p, 1.0) : p;
    weight = mix(weight, p, smoothstep(0.8, 1.0, p));
    fragColor = mix(texture(iChannel[0], uv), texture(iChannel[1], uv), weight);
}
