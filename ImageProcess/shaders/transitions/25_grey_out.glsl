// Grey-out: a cross-fade with weight p in which input 0 loses its colour (to Rec. 709 luma) as p goes 0
// to 0.7 and input 1 regains its colour as p goes 0.3 to 1.
const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);

vec4 grey(vec4 c) {
    return vec4(vec3(dot(c.rgb, kLuma)), c.a);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec4 from = texture(iChannel[0], uv);
    vec4 to = texture(iChannel[1], uv);
    vec4 fading = mix(from, grey(from), smoothstep(0.0, 0.7, p));
    vec4 coming = mix(grey(to), to, smoothstep(0.3, 1.0, p));
    fragColor = mix(fading, coming, p);
}
