#version 440
// One pass of the title's shadow: a Gaussian blur of the source's alpha along
// `dirstep`, tinted with `color`. Run once across (into a white layer), then
// down (in black, under the text). Blur 16: 25 taps of deviation 5.1, spaced
// 4/3 px apart with linear filtering between texels; each pass lifts the alpha
// by 1/0.98, which gives the shadow its darkness.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 dirstep; // one pixel along the pass, in texture coordinates
    vec4 color;
};
layout(binding = 1) uniform sampler2D source;

float pair(vec2 offset)
{
    return texture(source, qt_TexCoord0 - offset).a + texture(source, qt_TexCoord0 + offset).a;
}

void main()
{
    // Weights exp(-r^2 / (2 * 5.1^2)) for r = 0..12, normalised over the 25 taps.
    vec2 stride = dirstep * (16.0 / 12.0);
    float alpha = 0.0793413 * texture(source, qt_TexCoord0).a;
    alpha += 0.0778307 * pair(stride * 1.0);
    alpha += 0.0734693 * pair(stride * 2.0);
    alpha += 0.0667365 * pair(stride * 3.0);
    alpha += 0.0583344 * pair(stride * 4.0);
    alpha += 0.0490669 * pair(stride * 5.0);
    alpha += 0.0397151 * pair(stride * 6.0);
    alpha += 0.0309333 * pair(stride * 7.0);
    alpha += 0.0231846 * pair(stride * 8.0);
    alpha += 0.0167215 * pair(stride * 9.0);
    alpha += 0.0116053 * pair(stride * 10.0);
    alpha += 0.0077507 * pair(stride * 11.0);
    alpha += 0.0049811 * pair(stride * 12.0);
    fragColor = color * (clamp(alpha / 0.98, 0.0, 1.0) * qt_Opacity);
}
